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



# Helpers for the pages below, which need many numbered objects and
# packed mesh data.

class Objects:
    """The extra objects of a page, numbered from 10 on; add() gives the
    reference to put where the object is used."""

    def __init__(self):
        self.bodies = {}

    def add(self, body):
        num = 10 + len(self.bodies)
        self.bodies[num] = body
        return "%d 0 R" % num


def num(v):
    """A number as short as it reads: 1, 0.5, 0.25."""
    return ("%.4f" % v).rstrip("0").rstrip(".") if v != int(v) else str(int(v))


def nums(values):
    return " ".join(num(v) for v in values)


def hex_rows(rows):
    """Mesh or sample data as ASCIIHex text: one line per vertex or patch,
    fields (flag, x, y, colour) apart. Each field is (value, bits) with
    bits 8 or 16, so every vertex and patch starts on a whole byte."""
    lines = []
    for row in rows:
        lines.append(" ".join(("%02X" if bits == 8 else "%04X") % value for value, bits in row))
    return "\n".join(lines) + "\n>"


def coord16(v, low=0.0, high=300.0):
    """A coordinate as 16 bits over a Decode range."""
    return (round((v - low) / (high - low) * 65535), 16)


def byte(v, low=0.0, high=1.0):
    """A colour component, a parameter t or an 8-bit coordinate as 8 bits
    over a Decode range."""
    return (round((v - low) / (high - low) * 255), 8)


# The colour spaces of the shading pages: the space, and five colours in
# it. CMYK colours keep black at zero, where the plain conversion of both
# renderers agrees; the separation's tint transform runs in a straight
# line from white, which the reference's reading of tints needs.
SHADING_SPACES = {
    "rgb": ("/DeviceRGB",
            [[1, 0, 0], [0, 0, 1], [0, 0.7, 0], [1, 0.85, 0], [0.85, 0.85, 0.85]]),
    "cmyk": ("/DeviceCMYK",
             [[0, 1, 1, 0], [1, 0.8, 0, 0], [0.9, 0, 1, 0], [0, 0.15, 1, 0], [0.15, 0.15, 0.15, 0]]),
    "separation": ("[/Separation /Ink /DeviceRGB"
                   " << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.1 0.3 0.7] /N 1 >>]",
                   [[1], [0.1], [0.55], [0.3], [0.8]]),
}


def shadings_page(space_name):
    """Every shading type once, in one colour space, in a grid of 4 x 3
    cells of 65 x 85 points: some painted by sh inside a clip, some as a
    shading pattern filling the cell."""
    space, pal = SHADING_SPACES[space_name]
    n = len(pal[0])
    objs = Objects()

    def col(i):
        return nums(pal[i])

    def line(a, b):
        return ("<< /FunctionType 2 /Domain [0 1] /C0 [%s] /C1 [%s] /N 1 >>" % (col(a), col(b)))

    def stops(a, b, c):
        return ("<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1]"
                " /Functions [%s %s] >>" % (line(a, b), line(b, c)))

    def per_component(a, b):
        return "[%s]" % " ".join(
            "<< /FunctionType 2 /Domain [0 1] /C0 [%s] /C1 [%s] /N 1 >>" % (num(pal[a][i]), num(pal[b][i]))
            for i in range(n))

    X = [8, 81, 154, 227]
    Y = [205, 110, 15]
    shadings, patterns, content = [], [], []

    def by_sh(name, body, x, y, note, clip=True):
        shadings.append("/%s %s" % (name, objs.add(body)))
        if clip:
            content.append("%% %s\nq %s %s 65 85 re W n /%s sh Q" % (note, num(x), num(y), name))
        else:
            content.append("%% %s\n/%s sh" % (note, name))

    def by_pattern(name, body, x, y, note, extra=""):
        pattern = objs.add("<< /PatternType 2 /Shading %s %s>>" % (objs.add(body), extra))
        patterns.append("/%s %s" % (name, pattern))
        content.append("%% %s\n/Pattern cs /%s scn %s %s 65 85 re f" % (note, name, num(x), num(y)))

    # Type 1: a function of (x, y) over the domain [0 2] x [0 1], which the
    # matrix turns into a slanted box inside the cell; the cell around it
    # stays white.
    x, y = X[0], Y[0]
    if space_name == "rgb":
        # (x, y) -> (x / 2, y, 1 - x / 2)
        fn = objs.add(("/FunctionType 4 /Domain [0 2 0 1] /Range [0 1 0 1 0 1]",
                       "{ exch 0.5 mul dup 1 exch sub 3 -1 roll exch }"))
    elif space_name == "cmyk":
        # The four corners red, blue, yellow, green, in between bilinear.
        samples = pal[0] + pal[1] + pal[3] + pal[2]
        fn = objs.add(("/FunctionType 0 /Domain [0 2 0 1] /Range [0 1 0 1 0 1 0 1] /Size [2 2]"
                       " /BitsPerSample 8 /Filter /ASCIIHexDecode",
                       hex_rows([[byte(v) for v in samples[i:i + 4]] for i in range(0, 16, 4)])))
    else:
        # (x, y) -> (y + x / 2) / 2
        fn = objs.add(("/FunctionType 4 /Domain [0 2 0 1] /Range [0 1]",
                       "{ exch 0.5 mul add 2 div }"))
    by_sh("Fn", "<< /ShadingType 1 /ColorSpace %s /Domain [0 2 0 1] /Matrix [25 0 10 75 %s %s]"
          " /Function %s >>" % (space, num(x + 2.5), num(y + 5), fn),
          x, y, "function of x and y over a matrix, in a clip")

    x, y = X[1], Y[0]
    by_sh("AxBoth", "<< /ShadingType 2 /ColorSpace %s /Coords [%s %s %s %s] /Function %s"
          " /Extend [true true] >>" % (space, num(x + 20), num(y + 30), num(x + 45), num(y + 55),
                                        per_component(0, 2)),
          x, y, "axial, extended at both ends, one function per component")
    x, y = X[2], Y[0]
    by_sh("AxNone", "<< /ShadingType 2 /ColorSpace %s /Coords [%s %s %s %s] /Function %s >>"
          % (space, num(x + 15), num(y + 42), num(x + 50), num(y + 42), stops(0, 3, 1)),
          x, y, "axial, not extended: white beyond both ends")
    x, y = X[3], Y[0]
    by_pattern("AxStart", "<< /ShadingType 2 /ColorSpace %s /Coords [%s %s %s %s] /Function %s"
               " /Extend [true false] >>" % (space, num(x + 20), num(y + 20), num(x + 45), num(y + 65),
                                              line(2, 3)),
               x, y, "axial extended before its start only, as a pattern")

    x, y = X[0], Y[1]
    by_sh("RaBoth", "<< /ShadingType 3 /ColorSpace %s /Coords [%s %s 5 %s %s 28] /Function %s"
          " /Extend [true true] >>" % (space, num(x + 25), num(y + 35), num(x + 35), num(y + 45),
                                        stops(0, 3, 1)),
          x, y, "radial, extended at both ends")
    x, y = X[1], Y[1]
    by_pattern("RaNone", "<< /ShadingType 3 /ColorSpace %s /Coords [%s %s 4 %s %s 28] /Function %s"
               " /Background [%s] >>" % (space, num(x + 28), num(y + 38), num(x + 32), num(y + 45),
                                          line(1, 3), col(4)),
               x, y, "radial, not extended, as a pattern whose background fills the rest of the cell")
    x, y = X[2], Y[1]
    by_sh("RaEnd", "<< /ShadingType 3 /ColorSpace %s /Coords [%s %s 8 %s %s 22] /Function %s"
          " /Extend [false true] >>" % (space, num(x + 32), num(y + 28), num(x + 32), num(y + 52),
                                         stops(2, 3, 0)),
          x, y, "radial extended past its end only")
    x, y = X[3], Y[1]
    by_sh("AxBox", "<< /ShadingType 2 /ColorSpace %s /Coords [%s %s %s %s] /Function %s"
          " /Extend [true true] /BBox [%s %s %s %s] >>"
          % (space, num(x), num(y), num(x + 65), num(y + 85), line(0, 2),
             num(x + 10), num(y + 15), num(x + 55), num(y + 70)),
          x, y, "axial cut to its box, inside a larger clip")

    # Type 4: five triangles given by vertices with edge flags: 0 starts a
    # triangle (the flags of its other two vertices are not used), 1 joins
    # the last two vertices, 2 the first and last vertices of the previous
    # triangle. Direct colours.
    x, y = X[0], Y[2]
    tri = [(0, 5, 5, 0), (0, 5, 40, 1), (0, 60, 5, 2), (1, 60, 40, 3), (2, 32, 80, 4), (1, 62, 80, 0)]
    rows = [[(f, 8), coord16(x + px), coord16(y + py)] + [byte(c) for c in pal[ci]]
            for f, px, py, ci in tri]
    by_pattern("Free", ("/ShadingType 4 /ColorSpace %s /BitsPerCoordinate 16 /BitsPerComponent 8"
                        " /BitsPerFlag 8 /Decode [0 300 0 300 %s] /Filter /ASCIIHexDecode"
                        % (space, " ".join(["0 1"] * n)), hex_rows(rows)),
               x, y, "free-form triangles with edge flags 0, 1, 2 and 1, direct colours, as a pattern")

    # Type 5: a slightly warped lattice of 4 x 3 vertices, 8-bit
    # coordinates (a third of a point per step), parameter t through a
    # function.
    x, y = X[1], Y[2]
    grid = [[(5, 5, 0), (25, 8, 0.3), (45, 5, 0.6), (60, 5, 1)],
            [(5, 42, 0.2), (22, 40, 0.9), (42, 46, 0.1), (60, 42, 0.5)],
            [(5, 80, 1), (25, 78, 0.6), (45, 80, 0.3), (60, 80, 0)]]
    rows = [[byte(px, 0, 85), byte(py, 0, 85), byte(t)] for r in grid for px, py, t in r]
    by_sh("Lattice", ("/ShadingType 5 /ColorSpace %s /BitsPerCoordinate 8 /BitsPerComponent 8"
                      " /VerticesPerRow 4 /Decode [%s %s %s %s 0 1] /Function %s /Filter /ASCIIHexDecode"
                      % (space, num(x), num(x + 85), num(y), num(y + 85), stops(0, 3, 1)), hex_rows(rows)),
          x, y, "lattice with a parametric function, 8-bit coordinates, in a clip")

    # Type 6: a Coons patch with curved edges (its right edge bends in,
    # its lower edge up), and a second one (flag 1) on its upper edge whose
    # own upper edge bulges. Points run around the patch: up the left
    # edge, along the top, down the right edge, back along the bottom.
    x, y = X[2], Y[2]
    first = [(5, 5), (5, 17), (5, 28), (5, 40), (23, 40), (42, 40), (60, 40),
             (50, 28), (50, 17), (60, 5), (42, 14), (23, 14)]
    second = [(60, 52), (60, 66), (60, 80), (42, 86), (23, 86), (5, 80), (5, 66), (5, 52)]
    rows = [[(0, 8)] + [coord16(v) for px, py in first for v in (x + px, y + py)]
            + [byte(c) for i in (0, 1, 3, 2) for c in pal[i]],
            [(1, 8)] + [coord16(v) for px, py in second for v in (x + px, y + py)]
            + [byte(c) for i in (0, 1) for c in pal[i]]]
    by_pattern("Coons", ("/ShadingType 6 /ColorSpace %s /BitsPerCoordinate 16 /BitsPerComponent 8"
                         " /BitsPerFlag 8 /Decode [0 300 0 300 %s] /Filter /ASCIIHexDecode"
                         % (space, " ".join(["0 1"] * n)), hex_rows(rows)),
               x, y, "Coons patches, one curved, one joined by flag 1, direct colours, as a pattern")

    # Type 7: a tensor patch whose inner points pull the colours about, and
    # a second one (flag 2) on its right edge; parameter t through a
    # function. Painted by sh without a clip: the patches bound themselves.
    x, y = X[3], Y[2]
    first = [(5, 5), (5, 30), (5, 55), (5, 80), (14, 84), (23, 84), (32, 80),
             (36, 55), (28, 30), (32, 5), (23, 5), (14, 5),
             (20, 20), (10, 60), (28, 65), (18, 35)]
    second = [(41, 5), (51, 5), (60, 5), (60, 30), (60, 55), (60, 80), (51, 80), (41, 80),
              (44, 58), (41, 30), (54, 24), (51, 55)]
    rows = [[(0, 8)] + [coord16(v) for px, py in first for v in (x + px, y + py)]
            + [byte(t) for t in (0, 0.4, 1, 0.6)],
            [(2, 8)] + [coord16(v) for px, py in second for v in (x + px, y + py)]
            + [byte(t) for t in (0.2, 0.8)]]
    by_sh("Tensor", ("/ShadingType 7 /ColorSpace %s /BitsPerCoordinate 16 /BitsPerComponent 8"
                     " /BitsPerFlag 8 /Decode [0 300 0 300 0 1] /Function %s /Filter /ASCIIHexDecode"
                     % (space, stops(2, 3, 1)), hex_rows(rows)),
          x, y, "tensor patches, the second joined by flag 2, parametric, sh without a clip", clip=False)

    resources = "/Shading << %s >> /Pattern << %s >>" % (" ".join(shadings), " ".join(patterns))
    return pdf_file("\n" + "\n".join(content) + "\n", resources=resources, objects=objs.bodies)


for _space in SHADING_SPACES:
    PAGES["shadings_" + _space] = shadings_page(_space)



# Radial shadings whose circles lie in awkward ways, each extended at both
# ends unless said otherwise, red through yellow to blue, in cells of
# 90 x 140 points.
def radial_cases_page():
    objs = Objects()
    fn = objs.add("<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
                  "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [1 0.85 0] /N 1 >>"
                  " << /FunctionType 2 /Domain [0 1] /C0 [1 0.85 0] /C1 [0 0 1] /N 1 >> ] >>")
    cases = [
        ("apart", "circles apart: a cone through both", (25, 40, 15, 65, 100, 25), "true true"),
        ("apart_plain", "circles apart, not extended", (25, 40, 15, 65, 100, 25), "false false"),
        ("concentric", "concentric circles", (45, 70, 10, 45, 70, 40), "true true"),
        ("shrinking", "the start circle larger than the end circle", (40, 60, 40, 55, 85, 10), "true true"),
        ("inside", "the start circle inside the end circle, touching it", (30, 70, 15, 45, 70, 30),
         "true true"),
        ("outside", "the start circle outside the end circle, touching it", (25, 50, 15, 55, 90, 35),
         "true true"),
    ]
    shadings, content = [], []
    for i, (name, note, (x0, y0, r0, x1, y1, r1), extend) in enumerate(cases):
        x, y = 5 + 100 * (i % 3), 155 - 150 * (i // 3)
        shadings.append("/%s %s" % (name, objs.add(
            "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [%s] /Function %s /Extend [%s] >>"
            % (nums([x + x0, y + y0, r0, x + x1, y + y1, r1]), fn, extend))))
        content.append("%% %s\nq %d %d 90 140 re W n /%s sh Q" % (note, x, y, name))
    return pdf_file("\n" + "\n".join(content) + "\n", resources="/Shading << %s >>" % " ".join(shadings),
                    objects=objs.bodies)


PAGES["shading_radial_cases"] = radial_cases_page()


# Soft masks from the graphics state, in cells of 90 x 90 points: a
# luminosity and an alpha mask, each with and without a backdrop colour
# (/BC, which only luminosity masks use). Each cell paints a backdrop
# without the mask, then a blue square through it. With transfer=True the
# same masks with a transfer function (/TR) instead, on a page of their
# own: the reference ignores transfer functions of soft masks, so that
# page is held to looser limits (compare_test.cpp). Without, a last cell
# sets a mask and resets it with /SMask /None.
def soft_masks_page(transfer):
    objs = Objects()
    gradient = objs.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [10 0 80 0]"
                        " /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >> >>")
    # Luminosity: a gradient from black to white in the lower band, a
    # white square at half opacity and a light grey one overlapping it;
    # the backdrop colour shows elsewhere.
    lum = objs.add(("/Type /XObject /Subtype /Form /BBox [0 0 90 90]"
                    " /Group << /S /Transparency /CS /DeviceRGB >>"
                    " /Resources << /Shading << /G %s >> /ExtGState << /Half << /ca 0.5 >> >> >>" % gradient,
                    "q 10 10 70 35 re W n /G sh Q\n"
                    "q /Half gs 1 1 1 rg 15 45 45 35 re f Q\n"
                    "0.7 g 50 55 30 30 re f\n"))
    # Alpha: the gradient at 80% opacity (its colours do not count), a
    # square at half and one at a quarter opacity overlapping it.
    alpha = objs.add(("/Type /XObject /Subtype /Form /BBox [0 0 90 90] /Group << /S /Transparency >>"
                      " /Resources << /Shading << /G %s >> /ExtGState << /A8 << /ca 0.8 >>"
                      " /A5 << /ca 0.5 >> /A2 << /ca 0.25 >> >> >>" % gradient,
                      "q /A8 gs 10 10 70 35 re W n /G sh Q\n"
                      "q /A5 gs 0 g 15 45 45 35 re f Q\n"
                      "q /A2 gs 0 g 40 55 40 30 re f Q\n"))
    if transfer:
        invert = " /TR " + objs.add(("/FunctionType 4 /Domain [0 1] /Range [0 1]", "{ 1 exch sub }"))
        square = " /TR << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2 >>"
    else:
        invert = square = ""
    cells = []
    for kind, group, tr, trNote in (("Luminosity", lum, invert, ", inverting transfer"),
                                    ("Alpha", alpha, square, ", squaring transfer")):
        for bc, bcNote in (("", ""), (" /BC [0.3 0.3 0.3]", " with backdrop colour")):
            note = kind.lower() + bcNote + (" (unused)" if bc and kind == "Alpha" else "") + (trNote if tr else "")
            cells.append((note, "<< /Type /Mask /S /%s /G %s%s%s >>" % (kind, group, bc, tr)))
    states, content = [], []
    backdrop = "1 0.9 0.6 rg 0 0 90 90 re f 0.2 0.6 0.3 rg 0 35 90 20 re f"
    for i, (note, mask) in enumerate(cells):
        states.append("/M%d << /SMask %s >>" % (i, mask))
        x, y = 5 + 100 * (i % 3), 205 - 100 * (i // 3)
        content.append("%% %s\nq 1 0 0 1 %d %d cm %s\n/M%d gs 0.1 0.2 0.8 rg 5 5 80 80 re f Q"
                       % (note, x, y, backdrop, i))
    if not transfer:
        states.append("/NoMask << /SMask /None >>")
        content.append("%% the left half through the first mask, the right half after it is reset\n"
                       "q 1 0 0 1 205 105 cm %s\n/M0 gs 0.1 0.2 0.8 rg 5 5 40 80 re f\n"
                       "/NoMask gs 0.8 0.1 0.1 rg 45 5 40 80 re f Q" % backdrop)
    return pdf_file("\n" + "\n".join(content) + "\n", resources="/ExtGState << %s >>" % " ".join(states),
                    objects=objs.bodies)


PAGES["soft_masks"] = soft_masks_page(False)
PAGES["soft_masks_transfer"] = soft_masks_page(True)


# Transparency groups in cells of 140 x 90 points over yellow and blue
# stripes. The first four hold the same two overlapping squares at 60%
# opacity in Multiply: isolated or not (whether they multiply with the
# stripes) and knockout or not (whether the second replaces the first
# where they overlap). The last two hold opaque overlapping squares and
# are painted at half opacity, and through a soft mask.
def groups_page():
    objs = Objects()
    inner = "/ExtGState << /Mul << /ca 0.6 /BM /Multiply >> >>"
    squares = "/Mul gs 0.9 0.2 0.2 rg 15 10 65 65 re f 0.2 0.3 0.9 rg 60 15 65 65 re f\n"
    forms, content = [], []
    backdrop = "1 0.95 0.5 rg 0 0 140 90 re f 0.3 0.8 0.9 rg 0 0 140 20 re f 0 45 140 20 re f"
    cells = [("I", "/I true /K false", "isolated"), ("N", "/I false /K false", "not isolated"),
             ("IK", "/I true /K true", "isolated knockout"), ("NK", "/I false /K true", "knockout, not isolated")]
    for i, (name, flags, note) in enumerate(cells):
        forms.append("/%s %s" % (name, objs.add((
            "/Type /XObject /Subtype /Form /BBox [0 0 140 90] /Group << /S /Transparency %s >>"
            " /Resources << %s >>" % (flags, inner), squares))))
        content.append("%% %s\nq 1 0 0 1 %d %d cm %s /%s Do Q" % (note, 5 + 150 * (i % 2), 205 - 100 * (i // 2),
                                                              backdrop, name))
    forms.append("/Plain %s" % objs.add((
        "/Type /XObject /Subtype /Form /BBox [0 0 140 90] /Group << /S /Transparency >>",
        "0.9 0.2 0.2 rg 15 10 65 65 re f 0.2 0.3 0.9 rg 60 15 65 65 re f\n")))
    mask = objs.add(("/Type /XObject /Subtype /Form /BBox [0 0 140 90]"
                     " /Group << /S /Transparency /CS /DeviceRGB >> /Resources << /Shading << /G %s >> >>"
                     % objs.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [15 0 125 0]"
                                " /Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 0] /N 1 >>"
                                " /Extend [true true] >>"),
                     "/G sh\n"))
    content.append("%% the group at half opacity: where its squares overlap it is no darker\n"
                   "q 1 0 0 1 5 5 cm %s /Half gs /Plain Do Q" % backdrop)
    content.append("%% the group through a soft mask fading it out to the right\n"
                   "q 1 0 0 1 155 5 cm %s /Faded gs /Plain Do Q" % backdrop)
    resources = ("/XObject << %s >> /ExtGState << /Half << /ca 0.5 >>"
                 " /Faded << /SMask << /Type /Mask /S /Luminosity /G %s >> >> >>" % (" ".join(forms), mask))
    return pdf_file("\n" + "\n".join(content) + "\n", resources=resources, objects=objs.bodies)


PAGES["groups"] = groups_page()


# The blend modes, one a cell of 70 x 54 points: over a backdrop (a
# gradient from yellow to dark blue between a white and a dark band), a
# blue square and a pink one overlapping it, both in the cell's mode; the
# last column at 70% opacity. The bottom row paints an isolated group of
# the same two squares (Normal inside) with the mode on the Do, the last
# one a group that is not isolated.
BLEND_MODES = ["Normal", "Multiply", "Screen", "Overlay", "Darken", "Lighten", "ColorDodge", "ColorBurn",
               "HardLight", "SoftLight", "Difference", "Exclusion", "Hue", "Saturation", "Color",
               "Luminosity"]


def blend_modes_page():
    objs = Objects()
    states, content = [], []
    backdrop = ("q 0 0 70 54 re W n /Bg sh Q 1 g 0 42 70 12 re f 0.15 g 0 0 70 12 re f\n")
    squares = "0.2 0.6 0.9 rg 8 6 32 42 re f 0.9 0.3 0.5 rg 30 6 32 42 re f"
    for i, mode in enumerate(BLEND_MODES):
        opacity = " /ca 0.7" if i % 4 == 3 else ""
        states.append("/%s << /BM /%s%s >>" % (mode, mode, opacity))
        content.append("%% %s%s\nq 1 0 0 1 %s %d cm %s/%s gs %s Q"
                       % (mode, " at 70%" if opacity else "", num(2.5 + 75 * (i % 4)), 243 - 60 * (i // 4),
                          backdrop, mode, squares))
    forms = []
    for isolated, name in (("true", "Iso"), ("false", "Open")):
        forms.append("/%s %s" % (name, objs.add((
            "/Type /XObject /Subtype /Form /BBox [0 0 70 54] /Group << /S /Transparency /I %s >>" % isolated,
            squares + "\n"))))
    groups = [("GMul", "/BM /Multiply", "Iso"), ("GDif", "/BM /Difference /ca 0.7", "Iso"),
              ("GHue", "/BM /Hue", "Iso"), ("GScr", "/BM /Screen", "Open")]
    for i, (name, entries, form) in enumerate(groups):
        states.append("/%s << %s >>" % (name, entries))
        content.append("%% group %s with %s\nq 1 0 0 1 %s 3 cm %s/%s gs /%s Do Q"
                       % ("isolated" if form == "Iso" else "not isolated", entries, num(2.5 + 75 * i),
                          backdrop, name, form))
    bg = objs.add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 70 0]"
                  " /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0.9 0.2] /C1 [0.1 0.2 0.6] /N 1 >> >>")
    resources = "/ExtGState << %s >> /Shading << /Bg %s >> /XObject << %s >>" % (
        " ".join(states), bg, " ".join(forms))
    return pdf_file("\n" + "\n".join(content) + "\n", resources=resources, objects=objs.bodies)


PAGES["blend_modes"] = blend_modes_page()


def main():
    out_dir = os.path.join(HERE, "pages")
    os.makedirs(out_dir, exist_ok=True)
    for name, data in PAGES.items():
        with open(os.path.join(out_dir, name + ".pdf"), "wb") as f:
            f.write(data)
    print("wrote %d pages to %s" % (len(PAGES), out_dir), file=sys.stderr)


if __name__ == "__main__":
    main()
