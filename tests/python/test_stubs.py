# SPDX-License-Identifier: Apache-2.0
"""The type stubs and the signatures say what the module does: every public
name, function and method of the module is in qr2d/__init__.pyi with the
parameters, kinds and defaults inspect.signature finds at run time, and
every property has its docstring."""
import ast
import inspect
import os
import types

import qr2d

STUBS = os.path.join(os.path.dirname(qr2d.__file__), "__init__.pyi")


def stub_tree():
    with open(STUBS, encoding="utf-8") as f:
        return ast.parse(f.read())


def stub_parameters(function):
    """(name, kind, default) of a stub's def, defaults as their source text."""
    a = function.args
    positional = a.posonlyargs + a.args
    defaults = [None] * (len(positional) - len(a.defaults)) + [ast.unparse(d) for d in a.defaults]
    out = [(p.arg, "positional", d) for p, d in zip(positional, defaults)]
    out += [(p.arg, "keyword", None if d is None else ast.unparse(d)) for p, d in zip(a.kwonlyargs, a.kw_defaults)]
    return out


def runtime_parameters(callable_):
    kinds = {inspect.Parameter.POSITIONAL_OR_KEYWORD: "positional", inspect.Parameter.POSITIONAL_ONLY: "positional",
             inspect.Parameter.KEYWORD_ONLY: "keyword"}
    out = []
    for p in inspect.signature(callable_).parameters.values():
        default = None if p.default is inspect.Parameter.empty else ast.unparse(ast.parse(repr(p.default)).body[0])
        out.append((p.name, kinds[p.kind], default))
    return out


def stubbed():
    """name -> ast node of the stub's top level; a class's members under 'Class.member'."""
    found = {}
    for node in stub_tree().body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            found[node.name] = node
        elif isinstance(node, ast.AnnAssign):
            found[node.target.id] = node
        elif isinstance(node, ast.Assign):
            found.update({t.id: node for t in node.targets})
        if isinstance(node, ast.ClassDef):
            for member in node.body:
                if isinstance(member, ast.FunctionDef):
                    found[f"{node.name}.{member.name}"] = member
    return found


def public_members(cls):
    """The class's own public members; __init__ only where it has one (not
    pybind11's slot that refuses to construct)."""
    return [n for n, v in vars(cls).items()
            if not n.startswith("_") or n == "__array__" or n == "__init__" and not isinstance(v, types.WrapperDescriptorType)]


def test_every_public_name_is_stubbed_and_nothing_more():
    stubs = {n for n in stubbed() if "." not in n and not n.startswith("_") or n == "__version__"}
    assert stubs == set(qr2d.__all__)
    assert set(qr2d.__all__) == {n for n in dir(qr2d) if not n.startswith("_")} | {"__version__"}


def test_signatures_match_the_stubs():
    stubs = stubbed()
    for name in qr2d.__all__:
        value = getattr(qr2d, name)
        if inspect.isroutine(value):
            assert runtime_parameters(value) == stub_parameters(stubs[name]), name
        elif inspect.isclass(value) and name != "StructuredAppend":
            for member in public_members(value):
                attribute = inspect.getattr_static(value, member)
                key = f"{name}.{member}"
                if isinstance(attribute, property):
                    assert isinstance(stubs.get(key), ast.FunctionDef), f"{key}: no property in the stubs"
                    assert any(ast.unparse(d) == "property" for d in stubs[key].decorator_list), key
                    continue
                assert key in stubs, f"{key}: not in the stubs"
                assert runtime_parameters(getattr(value, member)) == stub_parameters(stubs[key]), key
        # Stubbed methods the runtime lacks.
    for key in stubs:
        if "." in key:
            cls, member = key.split(".")
            assert hasattr(getattr(qr2d, cls), member), f"{key} is stubbed but not there"


def test_every_property_function_and_class_has_a_docstring():
    for name in qr2d.__all__:
        value = getattr(qr2d, name)
        if name == "__version__":
            continue
        assert (value.__doc__ or "").strip(), name
        if inspect.isclass(value):
            for member in public_members(value):
                assert (getattr(value, member).__doc__ or "").strip(), f"{name}.{member}"


def test_the_signatures_are_the_calls_the_module_takes():
    # Every keyword the signatures show is accepted by that name.
    import numpy as np

    blank = np.full((30, 30), 255, np.uint8)
    assert qr2d.decode(image=blank, try_harder=False, max_symbols=1, max_pixels=900) == []
    assert qr2d.Decoder().records(image=blank, file="f", try_harder=True, max_symbols=None, max_pixels=900)[0]["ok"] is False
    m = qr2d.encode(data="x", level="L", mode="byte", mask=1, min_version=2, eci=26)
    assert (m.version, m.mask) == (2, 1)
    assert m.to_png(module_size=1, margin=0, dark="000000", light="FFFFFF")
    assert m.to_svg(margin=0, module_size=1, dark="000000", light="FFFFFF")
    assert m.to_text(style="blocks", margin=1)
    assert len(qr2d.encode_structured_append(data="abcdef", parts=2, level="M", mode=None, mask=None,
                                             min_version=None, eci=None)) == 2
