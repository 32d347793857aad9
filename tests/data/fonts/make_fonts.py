#!/usr/bin/python3
"""Makes the small font programs the font program tests read.

Run once with Debian's python3-fonttools (/usr/bin/python3 make_fonts.py);
the outputs beside this script are committed. Every font is a handful of
rectangles whose corners the tests check, in font units chosen so that
scaling to thousandths of an em is visible.

  symbolic_30.ttf     only a (3,0) cmap, codes 0xF020-0xF0FF; 0xF041 -> "target"
  mac_10.ttf          only a (1,0) format 0 cmap; code 231 (Aacute) and 65 (A); no post names; 2048/em
  composite.ttf       (3,1) cmap, post names, a composite with one scale, a quadratic glyph; 2048/em
  post_only.ttf       no cmap, post names A, Aacute, alpha, Euro, a12
  collection.ttc      composite.ttf and mac_10.ttf as a collection
  cff_2000.otf        OpenType/CFF, FontMatrix 0.0005 (2000/em), a seac glyph, StandardEncoding
  cff_2000.cff        the CFF table of cff_2000.otf with a custom encoding
  cid.cff, cid.otf    CID-keyed CFF: CID 100 and CID 300 (glyphs 1 and 2)
  type1.pfb/.pfa      Type 1: A, acute, Aacute (seac), B, space; RD/ND named -| and |-
  type1_fontfile.bin  the same as /FontFile data: clear text, binary eexec part, zeros
  type1_2000.pfa      Type 1 with FontMatrix [0.0005 0 0 0.0005 0 0]
"""
import io
import os

from fontTools.cffLib import FDArrayIndex, FDSelect, FontDict
from fontTools.fontBuilder import FontBuilder
from fontTools.misc import eexec
from fontTools.misc.psCharStrings import T1CharString, T2CharString
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, TTFont
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable, table__c_m_a_p
from fontTools.ttLib.tables._g_l_y_f import GlyphComponent

HERE = os.path.dirname(os.path.abspath(__file__))


def out(name):
    return os.path.join(HERE, name)


def rect(pen, x0, y0, x1, y1):
    pen.moveTo((x0, y0))
    pen.lineTo((x1, y0))
    pen.lineTo((x1, y1))
    pen.lineTo((x0, y1))
    pen.closePath()


def tt_rect(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    rect(pen, x0, y0, x1, y1)
    return pen.glyph()


def cmap_subtable(fmt, platform, encoding, mapping):
    sub = CmapSubtable.newSubtable(fmt)
    sub.platformID, sub.platEncID, sub.language = platform, encoding, 0
    sub.cmap = mapping
    return sub


def finish_tt(fb, names, metrics, post_names=True):
    # Left side bearings as a TrueType font has them: the glyph's xMin.
    glyf = fb.font["glyf"]
    for name in names:
        glyf[name].recalcBounds(glyf)
    metrics = {n: (metrics[n][0], getattr(glyf[n], "xMin", 0)) for n in names}
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "QTest", "styleName": "Regular"})
    if "cmap" not in fb.font:
        fb.setupCharacterMap({})  # replaced by the caller
    fb.setupOS2()
    fb.setupPost(keepGlyphNames=post_names)
    fb.setupMaxp()


def make_symbolic():
    names = [".notdef", "filler", "target"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupGlyf({".notdef": tt_rect(0, 0, 400, 600), "filler": tt_rect(0, 0, 100, 100),
                  "target": tt_rect(100, 0, 500, 700)})
    finish_tt(fb, names, {n: (600, 0) for n in names}, post_names=False)
    mapping = {c: "filler" for c in range(0xF020, 0xF100)}
    mapping[0xF041] = "target"
    cmap = table__c_m_a_p()
    cmap.tableVersion = 0
    cmap.tables = [cmap_subtable(4, 3, 0, mapping)]
    fb.font["cmap"] = cmap
    fb.save(out("symbolic_30.ttf"))


def make_mac():
    names = [".notdef", "A", "Aacute"]
    fb = FontBuilder(2048, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupGlyf({".notdef": tt_rect(0, 0, 1024, 1024), "A": tt_rect(0, 0, 1024, 1434),
                  "Aacute": tt_rect(204, 0, 1229, 2048)})
    finish_tt(fb, names, {".notdef": (1024, 0), "A": (1229, 0), "Aacute": (1229, 204)},
              post_names=False)
    mapping = {c: ".notdef" for c in range(256)}
    mapping[65] = "A"
    mapping[231] = "Aacute"
    cmap = table__c_m_a_p()
    cmap.tableVersion = 0
    cmap.tables = [cmap_subtable(0, 1, 0, mapping)]
    fb.font["cmap"] = cmap
    fb.save(out("mac_10.ttf"))


def make_composite():
    names = [".notdef", "square", "scaled", "quad", "dingbat"]
    fb = FontBuilder(2048, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x41: "square", 0x42: "scaled", 0x43: "quad", 0x261E: "dingbat"})
    quad = TTGlyphPen(None)
    # A diamond of four quadratic arcs (only off-curve points between the
    # on-curve ones) and one arc with two consecutive off-curve points.
    quad.moveTo((1024, 0))
    quad.qCurveTo((2048, 0), (2048, 1024))
    quad.qCurveTo((2048, 2048), (1024, 2048))
    quad.qCurveTo((0, 2048), (0, 1024), (0, 0), (1024, 0))
    quad.closePath()
    scaled = TTGlyphPen(None).glyph()
    scaled.numberOfContours = -1
    comp = GlyphComponent()
    comp.glyphName = "square"
    comp.x, comp.y = 100, 200
    comp.flags = 0
    comp.transform = [[0.5, 0], [0, 0.5]]
    scaled.components = [comp]
    fb.setupGlyf({".notdef": tt_rect(0, 0, 1024, 1024), "square": tt_rect(0, 0, 1024, 1024),
                  "scaled": scaled, "quad": quad.glyph(), "dingbat": tt_rect(0, 0, 2048, 512)})
    # Advances 1024, 1229, 2048, 1500, 2048: 500, 600, 1000, 732, 1000 per 1000.
    finish_tt(fb, names, {".notdef": (1024, 0), "square": (1229, 0), "scaled": (2048, 0),
                          "quad": (1500, 0), "dingbat": (2048, 0)})
    fb.save(out("composite.ttf"))


def make_post_only():
    names = [".notdef", "A", "Aacute", "alpha", "Euro", "a12"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupGlyf({n: tt_rect(10 * i, 0, 10 * i + 100, 100) for i, n in enumerate(names)})
    finish_tt(fb, names, {n: (500, 0) for n in names})
    del fb.font["cmap"]
    fb.save(out("post_only.ttf"))


def make_collection():
    ttc = TTCollection()
    ttc.fonts = [TTFont(out("composite.ttf")), TTFont(out("mac_10.ttf"))]
    ttc.save(out("collection.ttc"))


def t2_rect(width, x0, y0, x1, y1):
    pen = T2CharStringPen(width, None)
    rect(pen, x0, y0, x1, y1)
    return pen.getCharString()


def make_cff_font():
    names = [".notdef", "A", "acute", "Aacute", "B", "space"]
    fb = FontBuilder(2000, isTTF=False)
    fb.setupGlyphOrder(names)
    curve = T2CharStringPen(1200, None)
    curve.moveTo((0, 0))
    curve.curveTo((0, 1000), (1000, 1000), (1000, 0))
    curve.closePath()
    seac = T2CharString(program=[1200, 0, 400, 65, 194, "endchar"])
    charstrings = {
        ".notdef": t2_rect(1000, 0, 0, 800, 1200),
        "A": t2_rect(1200, 200, 0, 1200, 1400),  # 100,0 600,700 per 1000
        "acute": t2_rect(600, 400, 1500, 600, 1700),
        "Aacute": seac,
        "B": curve.getCharString(),
        "space": T2CharStringPen(500, None).getCharString(),
    }
    fb.setupCFF("QTest-CFF", {"FullName": "QTest CFF"}, charstrings,
                {"defaultWidthX": 0, "nominalWidthX": 0})
    widths = {".notdef": 1000, "A": 1200, "acute": 600, "Aacute": 1200, "B": 1200, "space": 500}
    fb.setupHorizontalMetrics({n: (widths[n], 0) for n in names})
    fb.setupHorizontalHeader(ascent=1600, descent=-400)
    fb.setupCharacterMap({0x41: "A", 0x42: "B", 0x20: "space", 0xB4: "acute", 0xC1: "Aacute"})
    fb.setupNameTable({"familyName": "QTest CFF", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.save(out("cff_2000.otf"))

    font = TTFont(out("cff_2000.otf"))
    cff = font["CFF "].cff
    encoding = [".notdef"] * 256
    encoding[1], encoding[2], encoding[3] = "A", "B", "Aacute"
    cff.topDictIndex[0].Encoding = encoding
    buf = io.BytesIO()
    cff.compile(buf, font)
    with open(out("cff_2000.cff"), "wb") as f:
        f.write(buf.getvalue())


def make_cid():
    # As CID-keyed fonts are usually made: the Top DICT's FontMatrix is the
    # identity and the font dictionary's carries the scale, here 0.0005
    # (2000 units per em).
    names = [".notdef", "cid00100", "cid00300"]
    fb = FontBuilder(2000, isTTF=False)
    fb.setupGlyphOrder(names)
    charstrings = {
        ".notdef": t2_rect(1000, 0, 0, 800, 1200),
        "cid00100": t2_rect(1200, 200, 0, 1000, 1400),  # 100,0 500,700 per 1000
        "cid00300": t2_rect(1200, 0, 200, 600, 400),  # 0,100 300,200 per 1000
    }
    fb.setupCFF("QTest-CID", {"FontMatrix": [1, 0, 0, 1, 0, 0]}, charstrings,
                {"defaultWidthX": 0, "nominalWidthX": 0})
    fb.setupHorizontalMetrics({n: (1200, 0) for n in names})
    fb.setupHorizontalHeader(ascent=1600, descent=-400)
    fb.setupCharacterMap({0x41: "cid00100", 0x42: "cid00300"})
    fb.setupNameTable({"familyName": "QTest CID", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost(keepGlyphNames=False)

    cff = fb.font["CFF "].cff
    top = cff.topDictIndex[0]
    private = top.Private
    fd = FontDict()
    fd.setCFF2(False)
    fd.Private = private
    fd.FontMatrix = [0.0005, 0, 0, 0.0005, 0, 0]
    fdarray = FDArrayIndex()
    fdarray.append(fd)
    top.FDArray = fdarray
    select = FDSelect()
    select.format = 3
    select.gidArray = [0] * len(names)
    top.FDSelect = select
    top.ROS = ("Adobe", "Identity", 0)
    top.CIDCount = 301
    top.rawDict.pop("Private", None)
    del top.Private
    cs = top.CharStrings
    cs.fdSelect = select
    cs.fdArray = fdarray
    fb.save(out("cid.otf"))

    font = TTFont(out("cid.otf"))
    buf = io.BytesIO()
    font["CFF "].cff.compile(buf, font)
    with open(out("cid.cff"), "wb") as f:
        f.write(buf.getvalue())


def t1_charstring(program):
    cs = T1CharString(program=program)
    cs.compile()
    return eexec.encrypt(b"\0\0\0\0" + cs.bytecode, 4330)[0]


def type1_parts(name, scale):
    """Clear text, decrypted private part, trailer of a Type 1 font whose
    coordinates are multiplied by scale (FontMatrix 0.001 / scale)."""
    s = lambda v: int(v * scale)
    glyphs = {
        ".notdef": [0, s(500), "hsbw", "endchar"],
        # hsbw puts the current point at (50, 0): a rectangle 50,0 550,700.
        "A": [s(50), s(600), "hsbw", 0, 0, "rmoveto", s(500), 0, "rlineto", 0, s(700), "rlineto",
              -s(500), 0, "rlineto", "closepath", "endchar"],
        "acute": [0, s(300), "hsbw", s(100), s(750), "rmoveto", s(100), 0, "rlineto", 0, s(100),
                  "rlineto", -s(100), 0, "rlineto", "closepath", "endchar"],
        # seac: asb 50, accent origin (adx, ady) = (150, 20); A at 65, acute at 194.
        "Aacute": [s(50), s(600), "hsbw", s(50), s(150), s(20), 65, 194, "seac"],
        "B": [0, s(600), "hsbw", 0, 0, "rmoveto", 0, s(500), s(400), s(500), s(400), 0,
              "rrcurveto", "closepath", "endchar"],
        "space": [0, s(250), "hsbw", "endchar"],
    }
    matrix = "0.001 0 0 0.001 0 0" if scale == 1 else "%g 0 0 %g 0 0" % (0.001 / scale, 0.001 / scale)
    clear = (
        "%!PS-AdobeFont-1.0: " + name + " 001.000\n"
        "11 dict begin\n"
        "/FontInfo 2 dict dup begin\n/FullName (" + name + ") readonly def\nend readonly def\n"
        "/FontName /" + name + " def\n"
        "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n"
        "dup 65 /A put\ndup 66 /B put\ndup 97 /Aacute put\ndup 194 /acute put\ndup 32 /space put\n"
        "readonly def\n"
        "/PaintType 0 def\n/FontType 1 def\n"
        "/FontMatrix [" + matrix + "] readonly def\n"
        "/FontBBox {0 0 " + str(s(1000)) + " " + str(s(1000)) + "} readonly def\n"
        "currentdict end\ncurrentfile eexec\n").encode("latin-1")
    private = io.BytesIO()
    w = private.write
    w(b"dup /Private 8 dict dup begin\n"
      b"/-|{string currentfile exch readstring pop}executeonly def\n"
      b"/|-{noaccess def}executeonly def\n"
      b"/|{noaccess put}executeonly def\n"
      b"/MinFeature{16 16}|-\n/password 5839 def\n/BlueValues [] |-\n")
    from fontTools.t1Lib import std_subrs
    w(b"/Subrs %d array\n" % len(std_subrs))
    for i, sub in enumerate(std_subrs):
        enc = eexec.encrypt(b"\0\0\0\0" + sub, 4330)[0]
        w(b"dup %d %d -| " % (i, len(enc)) + enc + b" |\n")
    w(b"|-\n2 index /CharStrings %d dict dup begin\n" % len(glyphs))
    for gname, program in glyphs.items():
        enc = t1_charstring(program)
        w(b"/%s %d -| " % (gname.encode(), len(enc)) + enc + b" |-\n")
    w(b"end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\n"
      b"mark currentfile closefile\n")
    trailer = ("0" * 64 + "\n") * 8 + "cleartomark\n"
    return clear, private.getvalue(), trailer.encode("latin-1")


def encrypt_portion(private):
    return eexec.encrypt(b"\x12\x34\x56\x78" + private, 55665)[0]


def pfa(clear, private, trailer):
    binary = encrypt_portion(private)
    hexed = eexec.hexString(binary)
    lines = b"\n".join(hexed[i:i + 64] for i in range(0, len(hexed), 64))
    return clear + lines + b"\n" + trailer


def pfb(clear, private, trailer):
    def seg(kind, data):
        return bytes([0x80, kind]) + len(data).to_bytes(4, "little") + data
    return seg(1, clear) + seg(2, encrypt_portion(private)) + seg(1, trailer) + b"\x80\x03"


def make_type1():
    parts = type1_parts("QTest-Type1", 1)
    with open(out("type1.pfa"), "wb") as f:
        f.write(pfa(*parts))
    with open(out("type1.pfb"), "wb") as f:
        f.write(pfb(*parts))
    clear, private, trailer = parts
    with open(out("type1_fontfile.bin"), "wb") as f:
        f.write(clear + encrypt_portion(private) + trailer)
    with open(out("type1_2000.pfa"), "wb") as f:
        f.write(pfa(*type1_parts("QTest-Type1-2000", 2)))


if __name__ == "__main__":
    make_symbolic()
    make_mac()
    make_composite()
    make_post_only()
    make_collection()
    make_cff_font()
    make_cid()
    make_type1()
