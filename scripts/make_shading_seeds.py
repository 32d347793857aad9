#!/usr/bin/env python3
"""Writes the seed inputs of the shading fuzz target
(tests/fuzz/corpus/shading/): a shading of every type with an ExtGState
of soft masks and blend modes, each as shading dictionary entries, a line
"%%gs", ExtGState entries, a line "%%data" and the shading's data.

    python3 scripts/make_shading_seeds.py
"""
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "fuzz", "corpus", "shading")

RGB_FN = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>"
T_FN = "<< /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [1 0 1] /N 2 >>"
MESH_DECODE = "/Decode [0 40 0 40 0 1 0 1 0 1]"
T_DECODE = "/Decode [0 40 0 40 0 1]"


def seed(name, shading, gs, data=b""):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(shading.encode("latin-1") + b"\n%%gs\n" + gs.encode("latin-1") + b"\n%%data\n" + data)


def coord(v):
    return struct.pack(">H", int(v / 40 * 65535))


def colour(c):
    return bytes(int(x * 255) for x in c)


def vertex(flag, x, y, c):
    return bytes([flag]) + coord(x) + coord(y) + colour(c)


def patch(flag, points, colours):
    return bytes([flag]) + b"".join(coord(x) + coord(y) for x, y in points) + b"".join(colour(c) for c in colours)


def main():
    os.makedirs(OUT, exist_ok=True)
    lum = "/SMask << /S /Luminosity /G 7 0 R /BC [0.2 0.2 0.2] >>"
    alpha_tr = ("/SMask << /S /Alpha /G 7 0 R /TR << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> >>"
                " /BM /Multiply /ca 0.5")
    seed("function", "/ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [40 0 0 40 0 0] "
         "/Function 10 0 R", lum)
    seed("axial", "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 40 0] /Extend [true false] /Function " + RGB_FN,
         alpha_tr)
    seed("radial", "/ShadingType 3 /ColorSpace /DeviceCMYK /Coords [10 10 2 30 30 15] /Extend [false true] "
         "/Background [0 0 1 0] /BBox [0 0 35 35] /Function [" + " ".join(
             "<< /FunctionType 2 /Domain [0 1] /C0 [%d] /C1 [%d] >>" % (i % 2, 1 - i % 2) for i in range(4)) + "]",
         "/BM /Luminosity /CA 0.7")
    tri = (vertex(0, 0, 0, (1, 0, 0)) + vertex(0, 40, 0, (0, 1, 0)) + vertex(0, 20, 40, (0, 0, 1)) +
           vertex(1, 40, 40, (1, 1, 0)) + vertex(2, 0, 40, (0, 1, 1)))
    seed("freeform", "/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 "
         "/BitsPerFlag 8 " + MESH_DECODE, "/SMask /None /BM [/Bogus /Screen]", tri)
    lattice = b"".join(coord(x) + coord(y) + colour((x / 40, y / 40, 0.5)) for y in (0, 20, 40) for x in (0, 20, 40))
    seed("lattice", "/ShadingType 5 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 "
         "/VerticesPerRow 3 " + MESH_DECODE, lum, lattice)
    square = [(0, 0), (0, 13), (0, 27), (0, 40), (13, 40), (27, 40), (40, 40), (40, 27), (40, 13), (40, 0),
              (27, 0), (13, 0)]
    coons = patch(0, square, [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0)])
    coons += patch(1, square[4:], [(0, 1, 1), (1, 0, 1)])
    seed("coons", "/ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 "
         "/BitsPerFlag 8 " + MESH_DECODE, alpha_tr, coons)
    inner = [(13, 13), (13, 27), (27, 27), (27, 13)]
    tensor = bytes([0]) + b"".join(coord(x) + coord(y) for x, y in square + inner) + bytes([0, 64, 128, 255])
    seed("tensor_t", "/ShadingType 7 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 "
         "/BitsPerFlag 8 " + T_DECODE + " /Function " + T_FN, "/BM /HardLight", tensor)
    seed("separation", "/ShadingType 2 /ColorSpace [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
         "/C0 [0 0 0 0] /C1 [0 1 0 0] >>] /Coords [0 0 0 40] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] "
         "/C1 [1] >>", "/SMask << /S /Luminosity /G 7 0 R /BC [1] /TR /Identity >>")


if __name__ == "__main__":
    main()
