# SPDX-License-Identifier: Apache-2.0
"""Read and write QR Code symbols (ISO/IEC 18004, GB/T 18284 Chinese characters).

    import qr2d
    for s in qr2d.decode(picture):      # a NumPy uint8 array or a PIL image
        print(s.text, s.version, s.level)
    decoder = qr2d.Decoder()            # for many pictures: keeps its buffers
    png = qr2d.encode("Hello", level="Q").to_png()
"""
from ._qr2d import (
    Decoder,
    Matrix,
    Segment,
    StructuredAppend,
    Symbol,
    __version__,
    decode,
    encode,
    encode_structured_append,
    records,
)

__all__ = [
    "Decoder",
    "Matrix",
    "Segment",
    "StructuredAppend",
    "Symbol",
    "__version__",
    "decode",
    "encode",
    "encode_structured_append",
    "records",
]

