#!/usr/bin/env python3
"""Writes the vector test pages of the render comparison as readable PDF
files (no compression) into pages/. Each page is a 300 x 300 point page
whose content and resources are spelled out below; the cross-reference
table is computed, so the files need no repair to be read.

Run it again after changing a page: python3 make_pages.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def pdf_file(content, resources="", objects=None, catalog_extra=""):
    """A one-page PDF. objects: extra {number: body} from 10 on; a body
    that is (dict_text, data) becomes a stream."""
    objects = dict(objects or {})
    bodies = {
        1: "<< /Type /Catalog /Pages 2 0 R %s >>" % catalog_extra,
        2: "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R"
           " /Resources << %s >> >>" % resources,
        4: ("", content),
    }
    bodies.update(objects)
    out = bytearray(b"%PDF-1.5\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for num in sorted(bodies):
        offsets[num] = len(out)
        body = bodies[num]
        out += b"%d 0 obj\n" % num
        if isinstance(body, tuple):
            entries, data = body
            data = data.encode("latin-1") if isinstance(data, str) else data
            out += b"<< %s /Length %d >>\nstream\n" % (entries.encode(), len(data))
            out += data + b"\nendstream"
        else:
            out += body.encode()
        out += b"\nendobj\n"
    size = max(bodies) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for num in range(1, size):
        if num in offsets:
            out += b"%010d 00000 n \n" % offsets[num]
        else:
            out += b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    return bytes(out)


PAGES = {}

# Filling and stroking: both fill rules, curves, closing, the combined
# operators, a transformed path.
PAGES["paths"] = pdf_file("""
0.9 0.2 0.2 rg 20 20 120 80 re f
0.2 0.6 0.9 rg 160 20 m 280 20 l 220 110 l h f
0 0.5 0 rg
20 150 m 70 290 l 120 150 l 0 240 l 140 240 l h f
0.5 0 0.5 rg
160 150 m 210 290 l 260 150 l 140 240 l 280 240 l h f*
0 0 0 RG 3 w
150 130 m 180 180 220 100 280 140 c S
0.8 0.8 0 rg 0 0 1 RG 4 w
40 110 m 70 140 l 100 110 l h B
q 0.7071 0.7071 -0.7071 0.7071 150 150 cm 0 0.4 0.4 rg -10 -10 20 20 re f Q
1 0.6 0 rg 0.3 0 0.3 RG 2 w 240 110 m 260 130 l 280 110 l b*
""")

# Line widths, caps, joins, miter limit and dash patterns.
PAGES["strokes"] = pdf_file("""
0 0 0 RG 12 w
0 J 30 270 m 120 270 l S
1 J 30 245 m 120 245 l S
2 J 30 220 m 120 220 l S
0 J 0 j 150 190 m 190 270 l 230 190 l S
1 j 0.8 0 0 RG 200 190 m 240 270 l 280 190 l S
2 j 0 0 0.8 RG 150 110 m 190 180 l 230 110 l S
0 j 1.5 M 0 0.5 0 RG 220 40 m 250 100 l 280 40 l S
10 M 0 0 0 RG 3 w 0 J
[6 3] 0 d 20 170 m 130 170 l S
[10 5 2 5] 3 d 20 150 m 130 150 l S
[12] 6 d 20 130 m 130 130 l S
[] 0 d 0.5 w 20 110 m 130 110 l S
2 w [4 4] 0 d 1 J 20 90 m 130 60 l S
[] 0 d 0 J 20 w 0.5 0.5 0.5 RG 30 30 m 120 30 l S
""")

# Clipping with both rules, nested in saved states, and restored.
PAGES["clips"] = pdf_file("""
q 20 20 120 120 re W n
0 0 1 rg 0 0 300 300 re f
Q
q 160 20 m 210 160 l 260 20 l 140 110 l 280 110 l h W* n
1 0 0 rg 140 0 160 200 re f
Q
q 160 160 m 210 290 l 260 160 l 140 250 l 280 250 l h W n
0 0.6 0 rg 140 150 160 150 re f
Q
q 20 160 120 120 re W n
q 0.5 0.5 0.5 rg 60 200 m 60 233 87 260 120 260 c 153 260 180 233 180 200 c 180 167 153 140 120 140 c 87 140 60 167 60 200 c W n
0.9 0.5 0 rg 0 0 300 300 re f Q
0 0 0 RG 2 w 10 150 m 150 290 l S
Q
0 0 0 rg 145 145 10 10 re f
""")

# The device spaces through every operator that sets them.
PAGES["colours_device"] = pdf_file("""
0.25 g 10 200 90 90 re f
0.75 g 105 200 90 90 re f
1 0 0 rg 200 200 90 90 re f
0 1 0 rg 10 105 90 90 re f
0.2 0.3 0.9 rg 105 105 90 90 re f
1 0 0 0 k 200 105 90 90 re f
0 1 0 0 k 10 10 90 90 re f
0 0 1 0 k 105 10 90 90 re f
0 0 0 1 k 200 10 45 90 re f
0.3 0.2 0.1 0.1 k 245 10 45 90 re f
/DeviceRGB cs 0.5 0.9 0.1 sc 120 120 60 60 re f
/DeviceGray CS 0 SC 6 w 20 20 m 280 280 l S
/DeviceCMYK CS 0 0.8 0.8 0 SC 20 280 m 280 20 l S
""")

# CIE-based spaces (Lab apart, below) and ICC profiles standing for device
# spaces.
PAGES["colours_cie"] = pdf_file("""
/CG cs 0.5 sc 10 200 90 90 re f
/CG cs 0.1 sc 105 200 90 90 re f
/CR cs 0.8 0.2 0.1 sc 200 200 90 90 re f
/CR cs 0.1 0.6 0.3 sc 10 105 90 90 re f
/I3 cs 0.1 0.5 0.9 sc 105 105 90 90 re f
/I1 cs 0.3 sc 200 105 90 90 re f
/I4 cs 0 0.6 0.9 0 sc 10 10 90 90 re f
/I3 CS 0.9 0.1 0.1 SC 8 w 120 20 m 180 90 l S
/CR CS 0.1 0.1 0.9 SC 8 w 200 10 m 290 100 l S
""", resources="/ColorSpace << /CG [/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 1 >>]"
    " /CR [/CalRGB << /WhitePoint [0.9505 1 1.089] >>]"
    " /I3 [/ICCBased 10 0 R] /I1 [/ICCBased 11 0 R] /I4 [/ICCBased 12 0 R] >>",
    objects={
        10: ("/N 3 /Alternate /DeviceRGB", "not a profile"),
        11: ("/N 1 /Alternate /DeviceGray", "not a profile"),
        12: ("/N 4 /Alternate /DeviceCMYK", "not a profile"),
    })

# Lab colours, filled and stroked.
PAGES["colours_lab"] = pdf_file("""
/L cs 60 40 30 sc 10 200 90 90 re f
/L cs 50 -40 20 sc 105 200 90 90 re f
/L cs 90 0 0 sc 200 200 90 90 re f
/L cs 30 10 -50 sc 10 105 90 90 re f
/L cs 75 -10 60 sc 105 105 90 90 re f
/L cs 40 60 -20 sc 200 105 90 90 re f
/L CS 20 0 0 SC 10 w 20 20 m 280 80 l S
""", resources="/ColorSpace << /L [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-100 100 -100 100] >>] >>")

# Indexed, Separation and DeviceN, with tint transforms of every function
# type: 2 exponential, 4 calculator, 0 sampled, 3 stitching. Tints between
# 0 and 1 are only used where the transform runs in a straight line from
# white: the reference mixes a colorant's full-tint colour with white
# instead of running the transform, so only there do both readings agree.
PAGES["colours_indexed_tint"] = pdf_file("""
/Ix cs 0 sc 10 200 45 90 re f
1 sc 55 200 45 90 re f
2 sc 105 200 45 90 re f
3 sc 150 200 45 90 re f
/Sx2 cs 1 sc 200 200 45 90 re f
0.4 sc 245 200 45 90 re f
/Sx4 cs 1 sc 10 105 45 90 re f
0.5 sc 55 105 45 90 re f
/Sx0 cs 0.2 sc 105 105 45 90 re f
1 sc 150 105 45 90 re f
/Sx3 cs 0.25 sc 200 105 45 90 re f
0.75 sc 245 105 45 90 re f
/Dn cs 1 0 sc 10 10 90 90 re f
0 1 sc 105 10 90 90 re f
0.5 0 sc 200 10 90 90 re f
/IxC CS 2 SC 6 w 20 150 m 280 150 l S
""", resources="/ColorSpace << /Ix [/Indexed /DeviceRGB 3 <FF000000FF000000FFFFCC00>]"
    " /IxC [/Indexed /DeviceCMYK 2 <FF000000 00FF0000 0000FF00>]"
    " /Sx2 [/Separation /Spot /DeviceCMYK 10 0 R]"
    " /Sx4 [/Separation /Spot2 /DeviceRGB 11 0 R]"
    " /Sx0 [/Separation /Spot3 /DeviceRGB 12 0 R]"
    " /Sx3 [/Separation /Spot4 /DeviceRGB 13 0 R]"
    " /Dn [/DeviceN [/SpotA /SpotB] /DeviceRGB 14 0 R] >>",
    objects={
        10: "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.8 0.2 0] /N 1 >>",
        # t -> 1 - t/2, 1 - t, 1 (the last through a comparison and ifelse)
        11: ("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]",
             "{ dup 0.5 mul 1 exch sub exch 1 exch sub 2 1 gt { 1 } { 0 } ifelse }"),
        12: ("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] /BitsPerSample 8",
             bytes([255, 255, 255, 0, 64, 128])),
        # Two pieces along one straight line from white to (0, 0.5, 1).
        13: "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1]"
            " /Functions [15 0 R 16 0 R] >>",
        # a, b -> 1 - a, 1 - b, 1 - (a + b) / 2
        14: ("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]",
             "{ 2 copy add 0.5 mul 1 exch sub 3 1 roll 1 exch sub exch 1 exch sub exch 3 -1 roll }"),
        15: "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.5 0.75 1] /N 1 >>",
        16: "<< /FunctionType 2 /Domain [0 1] /C0 [0.5 0.75 1] /C1 [0 0.5 1] /N 1 >>",
    })

# Axial shadings: painted with sh inside a clip, and as a pattern fill.
PAGES["shadings"] = pdf_file("""
q 10 160 280 130 re W n /Sh1 sh Q
q 10 10 130 140 re W n /Sh2 sh Q
/Pattern cs /P1 scn 160 10 m 290 10 l 225 150 l h f
""", resources="/Shading << /Sh1 10 0 R /Sh2 11 0 R >> /Pattern << /P1 12 0 R >>",
    objects={
        10: "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [10 0 290 0]"
            " /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>"
            " /Extend [true true] >>",
        11: "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 10 0 150]"
            " /Function << /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1]"
            " /Functions [<< /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 1 0] /N 1 >>"
            " << /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 0 0.5] /N 1 >>] >>"
            " /Extend [true true] >>",
        12: "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray"
            " /Coords [160 0 290 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0.9] /C1 [0.1] /N 1 >>"
            " /Extend [true true] >> >>",
    })

# A coloured tiling pattern, once as placed and once through a pattern
# matrix that turns and shifts the cells.
PAGES["tiling"] = pdf_file("""
/Pattern cs /T1 scn 10 10 130 280 re f
/Pattern cs /T2 scn 160 10 130 280 re f
""", resources="/Pattern << /T1 10 0 R /T2 11 0 R >>",
    objects={
        10: ("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20]"
             " /XStep 20 /YStep 20 /Resources << >>",
             "1 0.8 0 rg 0 0 10 10 re f 0 0.3 0.6 rg 10 10 10 10 re f"),
        11: ("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 16 16]"
             " /XStep 16 /YStep 16 /Matrix [0.866 0.5 -0.5 0.866 5 7] /Resources << >>",
             "0.8 0 0.2 rg 2 2 m 14 2 l 8 14 l h f"),
    })

# Tiling patterns whose steps are larger than their cells: the space
# between copies shows what is below. Few large copies on the left, many
# small ones on the right.
PAGES["tiling_spaced"] = pdf_file("""
0.9 0.95 1 rg 0 0 300 300 re f
/Pattern cs /Few scn 10 10 130 280 re f
/Pattern cs /Many scn 160 10 130 280 re f
""", resources="/Pattern << /Few 10 0 R /Many 11 0 R >>",
    objects={
        10: ("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 40 40]"
             " /XStep 70 /YStep 55 /Resources << >>",
             "0.2 0.4 0.8 rg 0 0 40 40 re f 1 1 0 rg 10 10 20 20 re f"),
        11: ("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 3 3]"
             " /XStep 6 /YStep 5 /Resources << >>",
             "0.8 0.1 0.1 rg 0 0 3 3 re f"),
    })

# An uncoloured tiling pattern given a colour.
PAGES["tiling_uncoloured"] = pdf_file("""
/PU cs 0 0.5 1 /T2 scn 10 10 280 280 re f
""", resources="/Pattern << /T2 10 0 R >> /ColorSpace << /PU [/Pattern /DeviceRGB] >>",
    objects={
        10: ("/Type /Pattern /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 16 16]"
             " /XStep 16 /YStep 16 /Resources << >>",
             "2 2 m 14 2 l 8 14 l h f"),
    })

# Optional content: a group that is off by default hides its content.
PAGES["optional"] = pdf_file("""
/OC /On BDC 0.2 0.5 0.9 rg 20 160 120 120 re f EMC
/OC /Off BDC 1 0 0 rg 160 160 120 120 re f EMC
/OC /On BDC /OC /Off BDC 1 0 0 rg 20 20 120 120 re f EMC 0 0.6 0 rg 40 40 40 40 re f EMC
0.5 g 160 20 120 120 re f
""", resources="/Properties << /On 10 0 R /Off 11 0 R >>",
    objects={
        10: "<< /Type /OCG /Name (Shown) >>",
        11: "<< /Type /OCG /Name (Hidden) >>",
    },
    catalog_extra="/OCProperties << /OCGs [10 0 R 11 0 R] /D << /OFF [11 0 R] >> >>")


def main():
    out_dir = os.path.join(HERE, "pages")
    os.makedirs(out_dir, exist_ok=True)
    for name, data in PAGES.items():
        with open(os.path.join(out_dir, name + ".pdf"), "wb") as f:
            f.write(data)
    print("wrote %d pages to %s" % (len(PAGES), out_dir), file=sys.stderr)


if __name__ == "__main__":
    main()
