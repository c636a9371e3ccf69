from typing import Any, Literal, NamedTuple, Sequence, Union

import numpy as np
import numpy.typing as npt

__version__: str

# A NumPy uint8 array (H x W, H x W x 1, H x W x 3 RGB, H x W x 4 RGBA) or a PIL image.
_Image = Any
_Data = Union[str, bytes, bytearray, memoryview]
_Colour = Union[str, Sequence[int]]
_Level = Literal["L", "M", "Q", "H", "l", "m", "q", "h"]
# A JSON object of qr2d decode --json.
_Record = dict[str, Any]

class StructuredAppend(NamedTuple):
    position: int
    total: int
    parity: int

class Segment:
    @property
    def mode(self) -> str: ...
    @property
    def count(self) -> int: ...
    @property
    def bytes(self) -> bytes: ...
    @property
    def eci(self) -> int | None: ...

class Symbol:
    @property
    def text(self) -> str: ...
    @property
    def bytes(self) -> bytes: ...
    @property
    def segments(self) -> list[Segment]: ...
    @property
    def version(self) -> int: ...
    @property
    def level(self) -> str: ...
    @property
    def mask(self) -> int: ...
    @property
    def corrected_codewords(self) -> int: ...
    @property
    def corners(self) -> list[tuple[float, float]]: ...
    @property
    def mirrored(self) -> bool: ...
    @property
    def structured_append(self) -> StructuredAppend | None: ...
    @property
    def fnc1(self) -> Literal["first", "second"] | None: ...
    @property
    def application_indicator(self) -> int | None: ...
    @property
    def symbology_identifier(self) -> str: ...
    def record(self, file: str = "-") -> _Record: ...

class Decoder:
    def __init__(self) -> None: ...
    def decode(
        self, image: _Image, *, try_harder: bool = True, max_symbols: int | None = None, max_pixels: int = 40000000
    ) -> list[Symbol]: ...
    def records(
        self,
        image: _Image,
        file: str = "-",
        *,
        try_harder: bool = True,
        max_symbols: int | None = None,
        max_pixels: int = 40000000,
    ) -> list[_Record]: ...

class Matrix:
    @property
    def modules(self) -> npt.NDArray[np.uint8]: ...
    @property
    def size(self) -> int: ...
    @property
    def width(self) -> int: ...
    @property
    def height(self) -> int: ...
    @property
    def symbology(self) -> str: ...
    @property
    def version(self) -> int: ...
    @property
    def version_name(self) -> str: ...
    @property
    def level(self) -> str: ...
    @property
    def mask(self) -> int: ...
    @property
    def structured_append(self) -> StructuredAppend | None: ...
    def __array__(self, dtype: Any = None, copy: bool | None = None) -> npt.NDArray[Any]: ...
    def to_png(self, module_size: int = 4, margin: int | None = None, *, dark: _Colour = "000000", light: _Colour = "FFFFFF") -> bytes: ...
    def to_bmp(self, module_size: int = 4, margin: int | None = None, *, dark: _Colour = "000000", light: _Colour = "FFFFFF") -> bytes: ...
    def to_svg(self, margin: int | None = None, *, module_size: int = 4, dark: _Colour = "000000", light: _Colour = "FFFFFF") -> str: ...
    def to_text(self, style: Literal["digits", "blocks"] = "digits", margin: int | None = None) -> str: ...

def decode(
    image: _Image, *, try_harder: bool = True, max_symbols: int | None = None, max_pixels: int = 40000000
) -> list[Symbol]: ...
def records(
    image: _Image,
    file: str = "-",
    *,
    try_harder: bool = True,
    max_symbols: int | None = None,
    max_pixels: int = 40000000,
) -> list[_Record]: ...
def encode(
    data: _Data,
    *,
    level: _Level = "M",
    mode: str | None = None,
    mask: int | None = None,
    min_version: int | None = None,
    eci: int | str | None = None,
    symbology: Literal["qr", "microqr", "rmqr"] = "qr",
    version: str | None = None,
    rmqr_shape: Literal["area", "low", "narrow"] = "area",
) -> Matrix: ...
def encode_structured_append(
    data: _Data,
    parts: int,
    *,
    level: _Level = "M",
    mode: str | None = None,
    mask: int | None = None,
    min_version: int | None = None,
    eci: int | str | None = None,
) -> list[Matrix]: ...
