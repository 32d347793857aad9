#!/usr/bin/env python3
"""Writes the seed inputs of the image decoder's fuzz target
(tests/fuzz/corpus/image/): image dictionaries with data, one per sample
layout, colour space, mask and codec. JPEG seeds are encoded with cjpeg
(libjpeg-turbo-progs) and CCITT seeds with tiffcp (libtiff-tools) when
they are installed; the CCITT fixtures of tests/data/ccitt are used when
present. The JBIG2 seeds are written by make_jbig2_fixtures.py.

    python3 scripts/make_image_seeds.py
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "fuzz", "corpus", "image")


def seed(name, entries, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(entries.encode("latin-1") + b"\n%%data\n" + data)


def gradient(width, height, components):
    return bytes((x * 255 // max(width - 1, 1) + c * 60 + y * 7) & 255
                 for y in range(height) for x in range(width) for c in range(components))


def main():
    os.makedirs(OUT, exist_ok=True)
    w, h = 8, 6
    for bits in (1, 2, 4, 8, 16):
        row = (w * bits + 7) // 8
        seed(f"gray{bits}", f"/Width {w} /Height {h} /ColorSpace /DeviceGray /BitsPerComponent {bits}",
             bytes((i * 37) & 255 for i in range(row * h)))
    seed("rgb8_flate", f"/Width {w} /Height {h} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
         zlib.compress(gradient(w, h, 3)))
    seed("rgb8_png_predictor",
         f"/Width {w} /Height {h} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode"
         f" /DecodeParms << /Predictor 15 /Colors 3 /Columns {w} >>",
         zlib.compress(b"".join(b"\x02" + gradient(w, 1, 3) for _ in range(h))))
    seed("cmyk_decode", f"/Width {w} /Height {h} /ColorSpace /DeviceCMYK /BitsPerComponent 8"
         " /Decode [1 0 1 0 1 0 1 0]", gradient(w, h, 4))
    seed("indexed_key", f"/Width {w} /Height {h} /ColorSpace [/Indexed /DeviceRGB 3 <FF000000FF000000FFFFFFFF>]"
         " /BitsPerComponent 2 /Mask [1 2]", bytes(range(2 * h)))
    seed("separation", f"/Width {w} /Height {h} /BitsPerComponent 8 /ColorSpace [/Separation /S /DeviceCMYK"
         " << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>]", gradient(w, h, 1))
    seed("devicen", f"/Width {w} /Height {h} /BitsPerComponent 8 /ColorSpace [/DeviceN [/A /B] /DeviceRGB"
         " << /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >>]", gradient(w, h, 2))
    seed("lab", f"/Width {w} /Height {h} /BitsPerComponent 8 /ColorSpace [/Lab << /WhitePoint [0.95 1 1.09]"
         " /Range [-50 50 -50 50] >>]", gradient(w, h, 3))
    seed("stencil", f"/Width {w} /Height {h} /ImageMask true /Decode [1 0]", bytes(range(h)))
    seed("smask", f"/Width {w} /Height {h} /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 6 0 R",
         gradient(w, h, 3))
    seed("mask_stream", f"/Width {w} /Height {h} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask 6 0 R",
         gradient(w, h, 3))
    seed("rgb_key", f"/Width {w} /Height {h} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask [0 100 0 255 0 255]",
         gradient(w, h, 3))

    tmp = tempfile.mkdtemp()
    try:
        if shutil.which("cjpeg"):
            for name, magic, comps in (("jpeg_gray", b"P5", 1), ("jpeg_rgb", b"P6", 3)):
                src = os.path.join(tmp, name + ".pnm")
                with open(src, "wb") as f:
                    f.write(magic + b"\n16 12\n255\n" + gradient(16, 12, comps))
                jpeg = subprocess.run(["cjpeg", "-quality", "80", src], check=True, capture_output=True).stdout
                space = "/DeviceGray" if comps == 1 else "/DeviceRGB"
                seed(name, f"/Width 16 /Height 12 /ColorSpace {space} /BitsPerComponent 8 /Filter /DCTDecode", jpeg)
                seed(name + "_truncated", f"/Width 16 /Height 12 /ColorSpace {space} /BitsPerComponent 8"
                     " /Filter /DCTDecode", jpeg[: len(jpeg) // 2])
        ccitt = os.path.join(ROOT, "tests", "data", "ccitt")
        if os.path.isdir(ccitt):
            for entry in sorted(os.listdir(ccitt)):
                if not entry.endswith(".bin"):
                    continue
                k = "-1" if "g4" in entry else ("1" if "2d" in entry else "0")
                with open(os.path.join(ccitt, entry), "rb") as f:
                    data = f.read()
                if len(data) > 8192:
                    continue
                seed("ccitt_" + entry[:-4], "/Width 300 /Height 120 /BitsPerComponent 1 /ColorSpace /DeviceGray"
                     f" /Filter /CCITTFaxDecode /DecodeParms << /K {k} /Columns 300 >>", data)
    finally:
        shutil.rmtree(tmp)
    # JPEG 2000: a bare codestream start (the decoder must refuse it
    # cleanly).
    seed("jpx_header", "/Width 16 /Height 16 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /JPXDecode",
         bytes.fromhex("FF4FFF51002F000000000010000000100000000000000000000000100000001000000000000000000301070101070101070101"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
