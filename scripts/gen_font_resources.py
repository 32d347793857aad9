#!/usr/bin/env python3
"""Generates the built-in font tables in resources/fonts/ from Debian packages.

    python3 scripts/gen_font_resources.py            writes resources/fonts/
    python3 scripts/gen_font_resources.py --check    compares what it would write
                                                     with the committed files

The build needs none of the packages below: it compiles the files this script
wrote (and that are committed) into quarvel_resources. Needed to run it:

    poppler-data          the predefined CMaps and the CID -> Unicode tables
    libpdfbox2-java       the Core 14 AFM files, the Adobe Glyph List, the
                          ZapfDingbats glyph list, the MacExpert encoding
    fonts-dejavu-core     the outlines of the built-in dingbats font
    fonts-ipafont-gothic  the HeiseiKakuGo-W5 Latin proportional widths
    python3-fonttools     to build the dingbats font, to read the fonts and
                          for the CFF standard strings

Where each table comes from (the Latin character set and the encodings are
ISO 32000-1 Annex D). Typed in here are only the list of the 165
predefined CMap names (in resource order) and six HeiseiKakuGo-W5 code pages, and the published
differences named below (MAC_ROMAN_NOT_IN_PDF, MAC_ROMAN_PDF_CODES,
SYMBOL_UNICODE); every table is checked against a second source where there
is one.

- glyphlist: the Adobe Glyph List (glyphlist.txt in libpdfbox2-java), the
  first Unicode value of each name.
- zapfdingbats: the ZapfDingbats AFM (codes, widths) with the ITC Zapf
  Dingbats glyph list (zapfdingbats.txt in libpdfbox2-java). PDFBox's copy
  replaces the 14 private-use values of Adobe's published list (a89 U+F8D7 ...
  a96 U+F8E4, in code order 128-141) by the Unicode 3.2 ornament brackets
  U+2768-2775 in the same order; the published values are restored here.
- latin: the 229 names of the Latin character set with their codes.
  StandardEncoding: the codes of the Latin Core 14 AFM files. WinAnsiEncoding:
  Python's cp1252 codec, each byte's Unicode value named through the glyph
  list among the names of the Latin AFM files. MacRomanEncoding: the same
  with Python's mac_roman codec, minus the Mac OS Roman characters that PDF's
  MacRomanEncoding leaves out (MAC_ROMAN_NOT_IN_PDF below) and with 219 =
  currency (Mac OS 8.5 put the euro there). PDFDocEncoding: the table of
  pdf/syntax/text_string.cpp (the project's own), named the same way. The
  set is the union of the four (229 names). Each encoding is checked against
  the tables compiled into PDFBox's encoding classes.
- standard14: FontBBox and the widths of every glyph of the 12 Latin Core 14
  AFM files.
- symbol: the Symbol AFM (codes, widths of its 189 encoded glyphs); Unicode
  values from the glyph list, except Delta, Omega and mu, which the Symbol
  font encodes as Greek letters (U+0394, U+03A9, U+03BC; the glyph list
  gives U+2206, U+2126, U+00B5).
- macexpert: MacExpertEncoding is in no package as data; it is read from the
  constant table compiled into PDFBox's MacExpertEncoding class (the table of
  ISO 32000-1 Annex D.4).
- adobe-identity: CIDs 1-228 are the CFF standard strings 1-228 (fontTools'
  cffStandardStrings) named through the glyph list; 354 is U+0020.
- cid-932, cid-936, cid-949, cid-950: the Adobe-{Japan1,GB1,Korea1,CNS1}-UCS2
  CMaps of poppler-data, one 16-bit value per CID (0 = none). A destination of
  several UTF-16 units keeps its first unit; one outside the BMP (a surrogate
  pair) gives none.
- heisei-kakugo-w5: advance widths of IPA P Gothic (ipagp.ttf), scaled to
  1000 units per em, for the code points of six 256-code pages.
- dingbats.ttf: the 202 ZapfDingbats glyphs taken from DejaVu Sans (Unicode
  values of the ZapfDingbats glyph list; the ornament brackets a89-a96 from
  U+2768-2775), as the TrueType font "VexaDingbats". See build_dingbats().
- cmaps.pack: the predefined CMaps of poppler-data by name; the twenty
  Adobe-<collection>-<supplement> identity CMaps are generated here with the
  CID count (/CIDCount) of poppler-data's file of that name.

Output formats (all integers little-endian): a pack is "QVPK", a u32 entry
count, then per entry a u8 name length, the name, a u32 offset from the start
of the pack, a u32 compressed length and a u32 inflated length; the entries
are zlib streams. tables.pack holds the tables above; the text ones are lines
of space-separated fields (see the writers below); cid-* and adobe-identity
are arrays of u16; glyphlist is 58 three-byte offsets (1-based, 0 = none, one
per initial "A" ... "z") followed by entries of a length byte, the name and a
u16 value, sorted by name; heisei-kakugo-w5 is six records of a high byte H
and 256 big-endian u16 widths for the codes H*256+0 ... H*256+255.
"""
import argparse
import codecs
import glob
import io
import os
import re
import struct
import subprocess
import sys
import zipfile
import zlib

try:
    from fontTools.ttLib import TTFont
except ImportError:  # a Python of its own (pyenv, venv) without python3-fonttools
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise SystemExit("gen_font_resources.py needs python3-fonttools (apt-get install python3-fonttools)")
from fontTools.cffLib import cffStandardStrings
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
POPPLER_CMAPS = "/usr/share/poppler/cMap"
PDFBOX_JAR = "/usr/share/java/pdfbox2.jar"
PDFBOX_RES = "org/apache/pdfbox/resources/"
PDFBOX_ENC = "org/apache/pdfbox/pdmodel/font/encoding/"
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
IPA_P_GOTHIC = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"
PDFDOC_SOURCE = os.path.join(ROOT, "pdf/syntax/text_string.cpp")

# The 165 predefined CMaps in the order of their resource ids (11001-11165).
CMAP_NAMES = """
78-EUC-H 78-EUC-V 78-H 78-RKSJ-H 78-RKSJ-V 78-V 78ms-RKSJ-H 78ms-RKSJ-V 83pv-RKSJ-H
90ms-RKSJ-H 90ms-RKSJ-V 90msp-RKSJ-H 90msp-RKSJ-V 90pv-RKSJ-H 90pv-RKSJ-V Add-H Add-RKSJ-H
Add-RKSJ-V Add-V Adobe-CNS1-0 Adobe-CNS1-1 Adobe-CNS1-2 Adobe-CNS1-3 Adobe-CNS1-4
Adobe-CNS1-5 Adobe-CNS1-6 Adobe-GB1-0 Adobe-GB1-1 Adobe-GB1-2 Adobe-GB1-3 Adobe-GB1-4
Adobe-GB1-5 Adobe-Japan1-0 Adobe-Japan1-1 Adobe-Japan1-2 Adobe-Japan1-3 Adobe-Japan1-4
Adobe-Japan1-5 Adobe-Japan1-6 Adobe-Korea1-0 Adobe-Korea1-1 Adobe-Korea1-2 B5-H B5-V
B5pc-H B5pc-V CNS-EUC-H CNS-EUC-V CNS1-H CNS1-V CNS2-H CNS2-V ETen-B5-H ETen-B5-V
ETenms-B5-H ETenms-B5-V ETHK-B5-H ETHK-B5-V EUC-H EUC-V Ext-H Ext-RKSJ-H Ext-RKSJ-V Ext-V
GB-EUC-H GB-EUC-V GB-H GB-V GBK-EUC-H GBK-EUC-V GBK2K-H GBK2K-V GBKp-EUC-H GBKp-EUC-V
GBpc-EUC-H GBpc-EUC-V GBT-EUC-H GBT-EUC-V GBT-H GBT-V GBTpc-EUC-H GBTpc-EUC-V H Hankaku
Hiragana HKdla-B5-H HKdla-B5-V HKdlb-B5-H HKdlb-B5-V HKgccs-B5-H HKgccs-B5-V HKm314-B5-H
HKm314-B5-V HKm471-B5-H HKm471-B5-V HKscs-B5-H HKscs-B5-V Identity-H Identity-V Katakana
KSC-EUC-H KSC-EUC-V KSC-H KSC-Johab-H KSC-Johab-V KSC-V KSCms-UHC-H KSCms-UHC-HW-H
KSCms-UHC-HW-V KSCms-UHC-V KSCpc-EUC-H KSCpc-EUC-V NWP-H NWP-V RKSJ-H RKSJ-V Roman
UniCNS-UCS2-H UniCNS-UCS2-V UniCNS-UTF16-H UniCNS-UTF16-V UniCNS-UTF32-H UniCNS-UTF32-V
UniCNS-UTF8-H UniCNS-UTF8-V UniGB-UCS2-H UniGB-UCS2-V UniGB-UTF16-H UniGB-UTF16-V
UniGB-UTF32-H UniGB-UTF8-H UniGB-UTF8-V UniJIS-UCS2-H UniJIS-UCS2-HW-H UniJIS-UCS2-HW-V
UniJIS-UCS2-V UniJIS-UTF16-H UniJIS-UTF16-V UniJIS-UTF32-H UniJIS-UTF32-V UniJIS-UTF8-H
UniJIS-UTF8-V UniJIS2004-UTF16-H UniJIS2004-UTF16-V UniJIS2004-UTF32-H UniJIS2004-UTF32-V
UniJIS2004-UTF8-H UniJIS2004-UTF8-V UniJISPro-UCS2-HW-V UniJISPro-UCS2-V UniJISPro-UTF8-V
UniJISX0213-UTF32-H UniJISX0213-UTF32-V UniJISX02132004-UTF32-H UniJISX02132004-UTF32-V
UniKS-UCS2-H UniKS-UCS2-V UniKS-UTF16-H UniKS-UTF16-V UniKS-UTF32-H UniKS-UTF32-V
UniKS-UTF8-H UniKS-UTF8-V V WP-Symbol
""".split()
IDENTITY_CMAP = re.compile(r"^Adobe-(CNS1|GB1|Japan1|Korea1)-(\d)$")

# Rows 1-12 of the standard-14 table and their AFM files.
LATIN_FONTS = [
    "Courier", "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique",
    "Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic",
]

# Mac OS Roman characters that PDF's MacRomanEncoding (ISO 32000-1 D.2) does
# not have: notequal, infinity, lessequal, greaterequal, partialdiff,
# summation, product, pi, integral, Omega, radical, approxequal, Delta,
# lozenge, apple, and the euro that Mac OS 8.5 put at 219 (PDF: currency).
MAC_ROMAN_NOT_IN_PDF = {0x2260, 0x221E, 0x2264, 0x2265, 0x2202, 0x2211, 0x220F, 0x03C0,
                        0x222B, 0x2126, 0x221A, 0x2248, 0x2206, 0x25CA, 0xF8FF, 0x20AC}
MAC_ROMAN_PDF_CODES = {219: "currency"}

# The Symbol font encodes these as Greek letters (Adobe's Symbol mapping);
# the glyph list gives the mathematical signs.
SYMBOL_UNICODE = {"Delta": 0x0394, "Omega": 0x03A9, "mu": 0x03BC}

# HeiseiKakuGo-W5 width records: the high bytes of the code pages, in order.
HEISEI_PAGES = [0x00, 0x20, 0x03, 0x01, 0xFB, 0xFF]

# The four Adobe character collections: code page, CID -> Unicode CMap.
CID_COLLECTIONS = [(932, "Japan1"), (936, "GB1"), (949, "Korea1"), (950, "CNS1")]

DINGBATS_FAMILY = "VexaDingbats"


def fail(message):
    raise SystemExit("gen_font_resources.py: " + message)


def debian_licence(package, name):
    """The text of one "License: name" paragraph of a package's copyright file."""
    path = "/usr/share/doc/%s/copyright" % package
    lines, inside = [], False
    for line in open(path, encoding="utf-8").read().splitlines():
        if line.startswith("License: "):
            inside = line == "License: " + name and not lines
            continue
        if inside:
            if not line.startswith(" "):
                break
            lines.append("" if line.strip() == "." else line.strip())
    if not lines:
        fail("no %s licence in %s" % (name, path))
    return "\n".join(lines)


def bitstream_vera_licence():
    return ("Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. Bitstream Vera is a "
            "trademark of Bitstream, Inc.\n\n" + debian_licence("fonts-dejavu-core", "bitstream-vera"))


# ---------------------------------------------------------------- sources

class Sources:
    def __init__(self):
        if not os.path.exists(PDFBOX_JAR):
            fail("%s is missing (apt-get install libpdfbox2-java)" % PDFBOX_JAR)
        self.jar = zipfile.ZipFile(PDFBOX_JAR)

    def pdfbox_text(self, path):
        return self.jar.read(PDFBOX_RES + path).decode("latin-1")

    def pdfbox_class(self, name):
        return self.jar.read(PDFBOX_ENC + name + ".class")

    def afm(self, font):
        """[(code, width, name)] in file order, and the header keys."""
        glyphs, header = [], {}
        in_metrics = False
        for line in self.pdfbox_text("afm/%s.afm" % font).splitlines():
            if line.startswith("StartCharMetrics"):
                in_metrics = True
            elif line.startswith("EndCharMetrics"):
                in_metrics = False
            elif in_metrics and line.strip():
                m = re.match(r"C (-?\d+) ; WX (\d+) ; N (\S+)", line)
                if not m:
                    fail("unexpected AFM line in %s: %r" % (font, line))
                glyphs.append((int(m[1]), int(m[2]), m[3]))
            elif " " in line:
                key, value = line.split(" ", 1)
                header[key] = value.strip()
        return glyphs, header

    def glyph_list(self, path):
        """{name: Unicode} of a glyph list file (first value of each name)."""
        table = {}
        for line in self.pdfbox_text(path).splitlines():
            if not line or line.startswith("#"):
                continue
            name, values = line.split(";")
            if name in table:
                fail("%s names %s twice" % (path, name))
            table[name] = int(values.split()[0], 16)
        return table


def java_class_table(data):
    """The (code, name) pairs of the Object[][] {{code, "name"}, ...} table
    that a PDFBox encoding class builds in its static initialiser: reads the
    class file's constant pool and walks the bytecode of <clinit>, pairing
    each Integer.valueOf(constant) with the string constant loaded next."""
    if data[:4] != b"\xca\xfe\xba\xbe":
        fail("not a class file")
    pos = 8
    (count,) = struct.unpack_from(">H", data, pos)
    pos += 2
    pool = [None] * count
    i = 1
    while i < count:
        tag = data[pos]
        pos += 1
        if tag == 1:
            (length,) = struct.unpack_from(">H", data, pos)
            pool[i] = ("utf8", data[pos + 2:pos + 2 + length].decode("utf-8", "replace"))
            pos += 2 + length
        elif tag == 3:
            pool[i] = ("int", struct.unpack_from(">i", data, pos)[0])
            pos += 4
        elif tag == 4:
            pos += 4
        elif tag in (5, 6):
            pos += 8
            i += 1
        elif tag in (7, 8, 16, 19, 20):
            pool[i] = ({7: "class", 8: "string"}.get(tag, "other"), struct.unpack_from(">H", data, pos)[0])
            pos += 2
        elif tag in (9, 10, 11, 12, 17, 18):
            pool[i] = ({10: "method", 12: "nameandtype"}.get(tag, "other"), struct.unpack_from(">HH", data, pos))
            pos += 4
        elif tag == 15:
            pos += 3
        else:
            fail("constant pool tag %d" % tag)
        i += 1
    pos += 6
    (interfaces,) = struct.unpack_from(">H", data, pos)
    pos += 2 + 2 * interfaces

    def members(pos, wanted=None):
        (n,) = struct.unpack_from(">H", data, pos)
        pos += 2
        code = None
        for _ in range(n):
            _, name, _, attributes = struct.unpack_from(">HHHH", data, pos)
            pos += 8
            for _ in range(attributes):
                attribute, length = struct.unpack_from(">HI", data, pos)
                pos += 6
                if wanted and pool[name][1] == wanted and pool[attribute][1] == "Code":
                    (code_length,) = struct.unpack_from(">I", data, pos + 4)
                    code = data[pos + 8:pos + 8 + code_length]
                pos += length
        return pos, code

    pos, _ = members(pos)  # fields
    _, code = members(pos, "<clinit>")
    if code is None:
        fail("class without a static initialiser")

    lengths = [1] * 256
    for op in (16, 18, 21, 22, 23, 24, 25, 54, 55, 56, 57, 58, 169, 188):
        lengths[op] = 2
    for op in list(range(153, 169)) + [17, 19, 20, 132, 178, 179, 180, 181, 182, 183, 184,
                                       187, 189, 192, 193, 198, 199]:
        lengths[op] = 3
    lengths[197] = 4
    for op in (185, 186, 200, 201):
        lengths[op] = 5
    pairs, last_int, pending, pc = [], None, None, 0
    while pc < len(code):
        op = code[pc]
        if 2 <= op <= 8:  # iconst_m1 ... iconst_5
            last_int = op - 3
        elif op == 16:  # bipush
            last_int = struct.unpack_from(">b", code, pc + 1)[0]
        elif op == 17:  # sipush
            last_int = struct.unpack_from(">h", code, pc + 1)[0]
        elif op in (18, 19):  # ldc, ldc_w
            index = code[pc + 1] if op == 18 else struct.unpack_from(">H", code, pc + 1)[0]
            kind, value = pool[index]
            if kind == "int":
                last_int = value
            elif kind == "string" and pending is not None:
                pairs.append((pending, pool[value][1]))
                pending = None
        elif op == 184:  # invokestatic
            (index,) = struct.unpack_from(">H", code, pc + 1)
            owner, name_and_type = pool[index][1]
            if pool[pool[owner][1]][1] == "java/lang/Integer" and \
                    pool[pool[name_and_type][1][0]][1] == "valueOf":
                pending = last_int
        elif op in (170, 171, 196):  # tableswitch, lookupswitch, wide
            fail("unexpected opcode %d in <clinit>" % op)
        pc += lengths[op]
    return pairs


# ---------------------------------------------------------------- tables

class Tables:
    """Every table, computed from the sources and cross-checked."""

    def __init__(self, src):
        self.src = src
        self.agl = src.glyph_list("glyphlist/glyphlist.txt")
        if len(self.agl) != 4281:
            fail("the glyph list has %d names, expected 4281" % len(self.agl))
        self.build_zapf()
        self.build_latin()
        self.build_symbol()
        self.build_macexpert()
        self.build_adobe_identity()

    def build_zapf(self):
        glyphs, _ = self.src.afm("ZapfDingbats")
        listed = self.src.glyph_list("glyphlist/zapfdingbats.txt")
        if len(glyphs) != 202 or set(n for _, _, n in glyphs) != set(listed):
            fail("the ZapfDingbats AFM and glyph list disagree")
        self.zapf = []  # (name, code, width, published Unicode, Unicode of the outline)
        for code, width, name in glyphs:
            outline = listed[name]
            published = outline
            if 0x2768 <= outline <= 0x2775:  # PDFBox's Unicode 3.2 values
                published = outline - 0x2768 + 0xF8D7
                if code != 128 + (outline - 0x2768):
                    fail("ornament bracket %s is not at its code" % name)
            self.zapf.append((name, code, width, published, outline))
        byname = {z[0]: z for z in self.zapf}
        if byname["a1"][3] != 0x2701 or byname["a89"][3] != 0xF8D7 or byname["a96"][3] != 0xF8E4:
            fail("ZapfDingbats glyph list check")
        pdfbox = dict(java_class_table(self.src.pdfbox_class("ZapfDingbatsEncoding")))
        ours = {z[1]: z[0] for z in self.zapf if not 128 <= z[1] <= 141}
        if pdfbox != ours:
            fail("ZapfDingbats codes differ from PDFBox's ZapfDingbatsEncoding")

    def build_latin(self):
        self.metrics = {}
        for font in LATIN_FONTS:
            glyphs, header = self.src.afm(font)
            bbox = [int(v) for v in header["FontBBox"].split()]
            self.metrics[font] = (bbox, {n: w for _, w, n in glyphs}, {c: n for c, _, n in glyphs if c >= 0})
        latin_names = set(self.metrics["Helvetica"][1])
        for font in LATIN_FONTS:
            if set(self.metrics[font][1]) != latin_names or self.metrics[font][2] != self.metrics["Helvetica"][2]:
                fail("the Latin AFM files differ in names or codes (%s)" % font)
        by_unicode = {}
        for name, value in self.agl.items():
            if name in latin_names:
                by_unicode.setdefault(value, []).append(name)
        for value, names in by_unicode.items():
            if len(names) > 1:
                fail("U+%04X has several Latin names: %s" % (value, names))

        def from_codec(codec, fixed=None, leave_out=()):
            table = {}
            for code in range(256):
                if fixed and code in fixed:
                    table[code] = fixed[code]
                    continue
                try:
                    value = ord(bytes([code]).decode(codec))
                except UnicodeDecodeError:
                    continue
                if value not in leave_out and value in by_unicode:
                    table[code] = by_unicode[value][0]
            return table

        std = dict(self.metrics["Helvetica"][2])
        win = from_codec("cp1252")
        mac = from_codec("mac_roman", MAC_ROMAN_PDF_CODES, MAC_ROMAN_NOT_IN_PDF)
        pdfdoc = {code: code for code in range(256)}
        source = open(PDFDOC_SOURCE, encoding="utf-8").read()
        block = re.search(r"kDiffs\[\] = \{(.*?)\};", source, re.S)
        if not block:
            fail("no PDFDocEncoding table in " + PDFDOC_SOURCE)
        for byte, value in re.findall(r"\{0x([0-9A-Fa-f]{2}), 0x([0-9A-Fa-f]{4})\}", block.group(1)):
            pdfdoc[int(byte, 16)] = int(value, 16)
        pdf = {code: by_unicode[value][0] for code, value in pdfdoc.items() if value in by_unicode}

        def pdfbox(name, extra):
            table = dict(java_class_table(self.src.pdfbox_class(name)))
            return {c: n for c, n in table.items() if n not in extra}
        for ours, theirs, label in ((std, pdfbox("StandardEncoding", ()), "StandardEncoding"),
                                    (win, pdfbox("WinAnsiEncoding", ("nbspace", "sfthyphen")), "WinAnsiEncoding"),
                                    (mac, pdfbox("MacRomanEncoding", ("nbspace",)), "MacRomanEncoding")):
            if ours != theirs:
                fail("%s differs from PDFBox's: %s" % (label, sorted(set(ours.items()) ^ set(theirs.items()))))

        names = set(std.values()) | set(win.values()) | set(mac.values()) | set(pdf.values())
        if len(names) != 229:
            fail("the Latin character set has %d names, expected 229" % len(names))
        for table in (std, win, mac, pdf):
            if len(set(table.values())) != len(table):
                fail("a Latin name has two codes in one encoding")
        codes = {name: [0, 0, 0, 0] for name in names}
        for column, table in enumerate((std, mac, win, pdf)):
            for code, name in table.items():
                codes[name][column] = code
        self.latin = [(name, codes[name], self.agl[name]) for name in sorted(names)]

    def build_symbol(self):
        glyphs, header = self.src.afm("Symbol")
        self.symbol_bbox = [int(v) for v in header["FontBBox"].split()]
        self.symbol = []
        for code, width, name in glyphs:
            if code < 0:
                continue  # "apple", not encoded
            self.symbol.append((name, code, SYMBOL_UNICODE.get(name, self.agl[name]), width))
        if len(self.symbol) != 189:
            fail("the Symbol AFM encodes %d glyphs, expected 189" % len(self.symbol))
        pdfbox = dict(java_class_table(self.src.pdfbox_class("SymbolEncoding")))
        if pdfbox != {code: name for name, code, _, _ in self.symbol}:
            fail("the Symbol AFM codes differ from PDFBox's SymbolEncoding")
        if len(set(s[2] for s in self.symbol)) != 189:
            fail("two Symbol glyphs share a Unicode value")
        _, header = self.src.afm("ZapfDingbats")
        self.zapf_bbox = [int(v) for v in header["FontBBox"].split()]

    def build_macexpert(self):
        self.macexpert = sorted(java_class_table(self.src.pdfbox_class("MacExpertEncoding")))
        if len(self.macexpert) != 165 or len(set(c for c, _ in self.macexpert)) != 165:
            fail("MacExpertEncoding: expected 165 codes")
        if dict(self.macexpert).get(0x27) != "Acutesmall" or dict(self.macexpert).get(0xBE) != "AEsmall":
            fail("MacExpertEncoding check")

    def build_adobe_identity(self):
        self.identity = [0] * 355
        for cid in range(1, 229):
            self.identity[cid] = self.agl[cffStandardStrings[cid]]
        self.identity[354] = 0x0020
        expected = {1: 0x20, 8: 0x2019, 34: 0x41, 95: 0x7E, 96: 0xA1}
        if any(self.identity[cid] != value for cid, value in expected.items()):
            fail("Adobe-Identity check")

    # -------------------------------------------------------- serialised

    def glyphlist_bytes(self):
        entries = sorted((n.encode("ascii"), v) for n, v in self.agl.items())
        body = bytearray()
        index = [0] * 58
        for name, value in entries:
            initial = name[0] - ord("A")
            if not 0 <= initial < 58:
                fail("glyph name %r outside A-z" % name)
            if index[initial] == 0:
                index[initial] = 58 * 3 + len(body) + 1
            body += bytes([len(name)]) + name + struct.pack("<H", value)
        return b"".join(struct.pack("<I", o)[:3] for o in index) + bytes(body)

    def zapf_text(self):
        # name code width Unicode(hex, the published value)
        return "".join("%s %d %d %04X\n" % z[:4] for z in self.zapf)

    def latin_text(self):
        # name std mac win pdf Unicode(hex)
        return "".join("%s %d %d %d %d %04X\n" % (n, *c, u) for n, c, u in self.latin)

    def standard14_text(self):
        # "bbox row x1 y1 x2 y2" per row, then "name w1 ... w12" per Latin glyph
        lines = []
        for row, font in enumerate(LATIN_FONTS, 1):
            lines.append("bbox %d %s" % (row, " ".join(map(str, self.metrics[font][0]))))
        lines.append("bbox 13 %s" % " ".join(map(str, self.symbol_bbox)))
        lines.append("bbox 14 %s" % " ".join(map(str, self.zapf_bbox)))
        for name in sorted(self.metrics["Helvetica"][1]):
            lines.append("%s %s" % (name, " ".join(str(self.metrics[f][1][name]) for f in LATIN_FONTS)))
        return "\n".join(lines) + "\n"

    def symbol_text(self):
        # name code Unicode(hex) width
        return "".join("%s %d %04X %d\n" % s for s in self.symbol)

    def macexpert_text(self):
        return "".join("%d %s\n" % e for e in self.macexpert)

    def identity_bytes(self):
        return struct.pack("<355H", *self.identity)


# ---------------------------------------------------------------- CMaps

def poppler_cmap_path(name):
    paths = glob.glob(os.path.join(POPPLER_CMAPS, "*", name))
    if os.path.isfile(os.path.join(POPPLER_CMAPS, name)):
        paths.append(os.path.join(POPPLER_CMAPS, name))
    if len(paths) != 1:
        fail("poppler-data has %d CMaps named %s (apt-get install poppler-data)" % (len(paths), name))
    return paths[0]


def cid_ranges(count):
    return [(start, min(start + 255, count - 1)) for start in range(0, count, 256)]


def identity_cmap(name):
    """The identity CMap of one supplement of an Adobe character collection,
    with poppler-data's CID count for it."""
    ordering, supplement = IDENTITY_CMAP.match(name).groups()
    theirs = open(poppler_cmap_path(name), encoding="latin-1").read()
    count = int(re.search(r"/CIDCount (\d+) def", theirs).group(1))
    their_ranges = [(int(a, 16), int(b, 16), int(c)) for a, b, c in
                    re.findall(r"^\s*<([0-9a-fA-F]{4})>\s+<([0-9a-fA-F]{4})>\s+(\d+)\s*$", theirs, re.M)]
    ranges = cid_ranges(count)
    if their_ranges != [(a, b, a) for a, b in ranges]:
        fail("%s: poppler-data's ranges are not the identity over %d CIDs" % (name, count))
    out = io.StringIO()
    out.write("%!PS-Adobe-3.0 Resource-CMap\n"
              "%%DocumentNeededResources: ProcSet (CIDInit)\n"
              "%%IncludeResource: ProcSet (CIDInit)\n"
              "%%BeginResource: CMap ({0})\n"
              "%%Title: ({0} Adobe {1} {2})\n"
              "%%EndComments\n"
              "% Generated by scripts/gen_font_resources.py: the identity mapping of\n"
              "% CIDs 0-{3} of the character collection Adobe-{1}, supplement {2}.\n\n"
              "/CIDInit /ProcSet findresource begin\n\n12 dict begin\n\nbegincmap\n\n"
              "/CIDSystemInfo 3 dict dup begin\n  /Registry (Adobe) def\n"
              "  /Ordering ({1}) def\n  /Supplement {2} def\nend def\n\n"
              "/CMapName /{0} def\n/CMapVersion 1.000 def\n/CMapType 1 def\n\n"
              "/WMode 0 def\n\n/CIDCount {4} def\n\n"
              "1 begincodespacerange\n  <0000> <{5:04X}>\nendcodespacerange\n"
              .format(name, ordering, supplement, count - 1, count, (count - 1) | 0xFF))
    for block in range(0, len(ranges), 100):
        part = ranges[block:block + 100]
        out.write("\n%d begincidrange\n" % len(part))
        for start, end in part:
            out.write("<%04x> <%04x> %d\n" % (start, end, start))
        out.write("endcidrange\n")
    out.write("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n\n"
              "%%EndResource\n%%EOF\n")
    return out.getvalue().encode("ascii")


def cmap_texts():
    texts = []
    for name in CMAP_NAMES:
        if IDENTITY_CMAP.match(name):
            texts.append((name, identity_cmap(name)))
        else:
            texts.append((name, open(poppler_cmap_path(name), "rb").read()))
    return texts


def cid_unicode_table(ordering):
    """CID -> first UTF-16 unit from poppler-data's Adobe-<ordering>-UCS2."""
    text = open(poppler_cmap_path("Adobe-%s-UCS2" % ordering), encoding="latin-1").read()
    table = {}

    def unit(destination, offset):
        units = [int(destination[i:i + 4], 16) for i in range(0, len(destination), 4)]
        if 0xD800 <= units[0] <= 0xDBFF:
            return 0  # outside the BMP
        return (units[0] + offset) if len(units) == 1 else units[0]

    for block in re.findall(r"beginbfchar(.*?)endbfchar", text, re.S):
        for cid, destination in re.findall(r"<([0-9a-fA-F]+)>\s+<([0-9a-fA-F]+)>", block):
            table.setdefault(int(cid, 16), unit(destination, 0))
    for block in re.findall(r"beginbfrange(.*?)endbfrange", text, re.S):
        for first, last, destination in re.findall(r"<([0-9a-fA-F]+)>\s+<([0-9a-fA-F]+)>\s+<([0-9a-fA-F]+)>", block):
            for cid in range(int(first, 16), int(last, 16) + 1):
                table.setdefault(cid, unit(destination, cid - int(first, 16)))
    if "[" in re.sub(r"/XUID \[[^]]*\]", "", text):
        fail("Adobe-%s-UCS2 has array destinations" % ordering)
    size = max(table) + 1
    values = [table.get(cid, 0) & 0xFFFF for cid in range(size)]
    values[0] = 0xFFFD
    return values


# ---------------------------------------------------------------- fonts

def heisei_bytes():
    font = TTFont(IPA_P_GOTHIC)
    scale = 1000.0 / font["head"].unitsPerEm
    cmap = font.getBestCmap()
    hmtx = font["hmtx"]
    out = bytearray()
    for high in HEISEI_PAGES:
        out.append(high)
        for low in range(256):
            glyph = cmap.get(high * 256 + low)
            width = int(hmtx[glyph][0] * scale + 0.5) if glyph else 0
            out += struct.pack(">H", width)
    return bytes(out)


def build_dingbats(tables):
    """The 202 ZapfDingbats glyphs drawn from DejaVu Sans, renamed.

    Each glyph gets the advance width of the ZapfDingbats AFM (scaled to the
    em) and DejaVu's outline of the glyph's Unicode value (the ZapfDingbats
    glyph list, with U+2768-2775 for the ornament brackets a85-a96, a205,
    a206), centred in that advance and scaled down only where the outline is
    wider than it. DejaVu Sans has all 202; a missing one would fail here."""
    source = TTFont(DEJAVU)
    upm = source["head"].unitsPerEm
    glyph_set = source.getGlyphSet()
    cmap = source.getBestCmap()
    order = [".notdef"] + [z[0] for z in tables.zapf]
    glyphs, advances = {}, {}
    for name in order:
        if name == ".notdef":
            source_name, advance = ".notdef", source["hmtx"][".notdef"][0]
        else:
            _, _, width, _, outline = next(z for z in tables.zapf if z[0] == name)
            source_name = cmap.get(outline if name != "space" else 0x20)
            if source_name is None:
                fail("DejaVu Sans has no glyph for U+%04X (%s)" % (outline, name))
            advance = int(round(width * upm / 1000.0))
        recording = DecomposingRecordingPen(glyph_set)
        glyph_set[source_name].draw(recording)
        bounds = BoundsPen(glyph_set)
        recording.replay(bounds)
        scale, dx = 1.0, 0.0
        if bounds.bounds and name != ".notdef":
            x_min, _, x_max, _ = bounds.bounds
            ink = x_max - x_min
            if ink > advance * 0.96:
                scale = advance * 0.96 / ink
            dx = (advance - ink * scale) / 2.0 - x_min * scale
        pen = TTGlyphPen(None)
        recording.replay(TransformPen(pen, (scale, 0, 0, scale, dx, 0)))
        glyphs[name] = pen.glyph()
        advances[name] = advance

    builder = FontBuilder(upm, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({})
    builder.setupGlyf(glyphs)
    glyf = builder.font["glyf"]
    metrics = {}
    for name in order:
        glyph = glyf[name]
        glyph.recalcBounds(glyf)
        metrics[name] = (advances[name], glyph.xMin if glyph.numberOfContours else 0)
    builder.setupHorizontalMetrics(metrics)
    hhea = source["hhea"]
    builder.setupHorizontalHeader(ascent=hhea.ascent, descent=hhea.descent)
    copyright_text = ("Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. "
                      "DejaVu changes are in public domain. Glyphs of DejaVu Sans (%s), "
                      "renamed and rearranged as a ZapfDingbats replacement."
                      % source["name"].getDebugName(5))
    licence_text = bitstream_vera_licence()
    builder.setupNameTable({
        "copyright": copyright_text,
        "familyName": DINGBATS_FAMILY,
        "styleName": "Regular",
        "uniqueFontIdentifier": DINGBATS_FAMILY + "-Regular-1.000",
        "fullName": DINGBATS_FAMILY,
        "version": "Version 1.000",
        "psName": DINGBATS_FAMILY,
        "licenseDescription": licence_text,
    })
    os2 = source["OS/2"]
    builder.setupOS2(sTypoAscender=os2.sTypoAscender, sTypoDescender=os2.sTypoDescender,
                     sTypoLineGap=os2.sTypoLineGap, usWinAscent=os2.usWinAscent,
                     usWinDescent=os2.usWinDescent, achVendID="QVRL",
                     ulCodePageRange1=1 << 31, ulCodePageRange2=0,
                     ulUnicodeRange1=0, ulUnicodeRange2=0, ulUnicodeRange3=0, ulUnicodeRange4=0,
                     usFirstCharIndex=0xF020, usLastCharIndex=0xF0FE, fsType=0, fsSelection=0x40)
    builder.setupPost(keepGlyphNames=True)
    builder.setupMaxp()
    font = builder.font

    by_code = {z[1]: z[0] for z in tables.zapf}
    mac = CmapSubtable.newSubtable(0)
    mac.platformID, mac.platEncID, mac.language = 1, 0, 0
    mac.cmap = {code: ".notdef" for code in range(256)}
    mac.cmap.update(by_code)
    win = CmapSubtable.newSubtable(4)
    win.platformID, win.platEncID, win.language = 3, 0, 0
    win.cmap = dict(by_code)
    win.cmap.update({0xF000 + code: name for code, name in by_code.items()})
    font["cmap"].tables = [mac, win]
    # Fixed dates keep the output the same from run to run.
    created = source["head"].created
    font["head"].created = font["head"].modified = created
    out = io.BytesIO()
    font.save(out, reorderTables=True)
    return out.getvalue()


def check_dingbats(data, tables):
    font = TTFont(io.BytesIO(data))
    order = font.getGlyphOrder()
    if order[0] != ".notdef" or order[1:] != [z[0] for z in tables.zapf]:
        fail("dingbats: glyph order")
    if font["post"].formatType != 2.0:
        fail("dingbats: post table without names")
    mac = font["cmap"].getcmap(1, 0)
    win = font["cmap"].getcmap(3, 0)
    if mac is None or mac.format != 0 or win is None or win.format != 4:
        fail("dingbats: cmap subtables")
    for name, code, width, _, _ in tables.zapf:
        if mac.cmap.get(code) != name or win.cmap.get(code) != name or win.cmap.get(0xF000 + code) != name:
            fail("dingbats: code %d" % code)
        if abs(font["hmtx"][name][0] * 1000.0 / font["head"].unitsPerEm - width) > 1:
            fail("dingbats: width of %s" % name)
    if font["name"].getDebugName(1) != DINGBATS_FAMILY:
        fail("dingbats: family name")


# ---------------------------------------------------------------- output

def pack(entries):
    """entries: [(name, raw bytes)] -> the pack bytes (see the module notes)."""
    compressed = [(name.encode("ascii"), zlib.compress(raw, 9), len(raw)) for name, raw in entries]
    header = 8 + sum(1 + len(name) + 12 for name, _, _ in compressed)
    out = bytearray(b"QVPK" + struct.pack("<I", len(compressed)))
    offset = header
    for name, data, size in compressed:
        out += bytes([len(name)]) + name + struct.pack("<III", offset, len(data), size)
        offset += len(data)
    for _, data, _ in compressed:
        out += data
    return bytes(out)


def unpack(data):
    if data[:4] != b"QVPK":
        fail("not a pack")
    (count,) = struct.unpack_from("<I", data, 4)
    pos, entries = 8, []
    for _ in range(count):
        length = data[pos]
        name = data[pos + 1:pos + 1 + length].decode("ascii")
        offset, size, raw = struct.unpack_from("<III", data, pos + 1 + length)
        pos += 1 + length + 12
        body = zlib.decompress(data[offset:offset + size])
        if len(body) != raw:
            fail("pack entry %s: size" % name)
        entries.append((name, body))
    return entries


def package_version(package):
    try:
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True,
                              text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "(not installed)"


def sources_md(sizes, src):
    versions = {p: package_version(p) for p in
                ("poppler-data", "libpdfbox2-java", "libfontbox2-java", "fonts-dejavu-core",
                 "fonts-ipafont-gothic", "python3-fonttools")}
    return """# Sources of the built-in font tables

Generated by `scripts/gen_font_resources.py` (do not edit; run it again and
commit what it writes). The build compiles `tables.pack` and `cmaps.pack`
into `quarvel_resources`; it needs none of the packages below.

| package | version | licence | what came from it |
|---|---|---|---|
| poppler-data | {poppler-data} | BSD-3-clause (the Adobe CMaps, `cMap/*`) | the 145 predefined CMaps of `cmaps.pack` other than the twenty Adobe-*collection*-*supplement* ones, which are generated with the CID count of poppler-data's file of that name; the CID -> Unicode tables `cid-932`, `cid-936`, `cid-949`, `cid-950` from Adobe-Japan1-UCS2, Adobe-GB1-UCS2, Adobe-Korea1-UCS2, Adobe-CNS1-UCS2 |
| libpdfbox2-java | {libpdfbox2-java} | Apache-2.0; the AFM files: Adobe's Core 14 AFM licence (free use, copy and distribution with the notices kept); the glyph lists: Adobe's BSD-3-clause licence | the Core 14 AFM metrics (`standard14`, `symbol`, `zapfdingbats` widths and codes, the StandardEncoding codes of `latin`); the Adobe Glyph List (`glyphlist`, `adobe-identity`); the ITC Zapf Dingbats glyph list (`zapfdingbats`, with Adobe's private-use values for a85-a96, a205, a206 restored); MacExpertEncoding (`macexpert`, read from the table compiled into its MacExpertEncoding class); its Standard, WinAnsi, MacRoman, Symbol and ZapfDingbats encoding classes check the derived tables |
| libfontbox2-java | {libfontbox2-java} | Apache-2.0 | nothing is taken from it (it carries a subset of the same Adobe CMaps) |
| fonts-dejavu-core | {fonts-dejavu-core} | Bitstream Vera Fonts licence; DejaVu changes public domain | the outlines of `dingbats.ttf` ("{family}"): the 202 ZapfDingbats glyphs from DejaVu Sans, renamed (a name without "Bitstream" or "Vera", as the licence asks), the notices kept in its name table |
| fonts-ipafont-gothic | {fonts-ipafont-gothic} | IPA Font License Agreement v1.0 | the advance widths of IPA P Gothic (`ipagp.ttf`) in `heisei-kakugo-w5` (numbers only, no outlines) |
| python3-fonttools | {python3-fonttools} | MIT | the tool that builds `dingbats.ttf` and reads the fonts; its table of the CFF standard strings (`adobe-identity`) |
| python3 (codecs) | - | PSF | the cp1252 and mac_roman codecs from which the WinAnsi and MacRoman codes of `latin` are derived |
| this project | - | - | the PDFDocEncoding table of `pdf/syntax/text_string.cpp` (the PDFDoc codes of `latin`) |

Derived tables and the published differences applied are described at the
top of the script. Sizes: {sizes}.

## Notices

The Adobe CMaps (`cmaps.pack`, which keeps each file's own notice), the
Adobe Glyph List and the ITC Zapf Dingbats Glyph List:

{adobe}

The Core 14 AFM files (only their metrics are used here; the AFM files
themselves are not distributed):

{afm}

DejaVu Sans, whose glyphs `dingbats.ttf` holds (the text is also in the
font's name table, record 13):

{vera}
""".format(family=DINGBATS_FAMILY, sizes=sizes, adobe=indent(adobe_notice(src)),
           afm=indent(afm_notice(src)), vera=indent(bitstream_vera_licence()), **versions)


def indent(text):
    return "\n".join(("    " + line).rstrip() for line in text.splitlines())


def adobe_notice(src):
    """The copyright and licence comment at the top of the Adobe Glyph List."""
    lines = []
    for line in src.pdfbox_text("glyphlist/glyphlist.txt").splitlines():
        if not line.startswith("#"):
            break
        text = line[1:].strip()
        if text.startswith("----"):
            if lines:
                break
            continue
        lines.append(text)
    return "\n".join(lines).strip()


def afm_notice(src):
    html = src.pdfbox_text("afm/MustRead.html")
    paragraph = re.search(r"This file and the 14 PostScript.*?to support the use of the AFM files\.", html, re.S)
    if not paragraph:
        fail("no notice in MustRead.html")
    return re.sub(r"\s+", " ", paragraph.group(0))


def generate():
    src = Sources()
    tables = Tables(src)
    dingbats = build_dingbats(tables)
    check_dingbats(dingbats, tables)
    entries = [
        ("glyphlist", tables.glyphlist_bytes()),
        ("zapfdingbats", tables.zapf_text().encode("ascii")),
        ("latin", tables.latin_text().encode("ascii")),
        ("standard14", tables.standard14_text().encode("ascii")),
        ("symbol", tables.symbol_text().encode("ascii")),
        ("macexpert", tables.macexpert_text().encode("ascii")),
        ("adobe-identity", tables.identity_bytes()),
        ("heisei-kakugo-w5", heisei_bytes()),
    ]
    for page, ordering in CID_COLLECTIONS:
        values = cid_unicode_table(ordering)
        entries.append(("cid-%d" % page, struct.pack("<%dH" % len(values), *values)))
    entries.append(("dingbats.ttf", dingbats))
    files = {"tables.pack": pack(entries), "cmaps.pack": pack(cmap_texts())}
    for name, data in files.items():  # read back what was written
        if [n for n, _ in unpack(data)] != ([n for n, _ in entries] if name == "tables.pack" else CMAP_NAMES):
            fail("%s: entries" % name)
    for name, text in unpack(files["cmaps.pack"]):
        if b"begincmap" not in text:
            fail("CMap %s has no begincmap" % name)
    sizes = ", ".join("`%s` %d bytes" % (n, len(d)) for n, d in sorted(files.items()))
    files["SOURCES.md"] = sources_md(sizes, src).encode("utf-8")
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", default=os.path.join(ROOT, "resources", "fonts"))
    parser.add_argument("--check", action="store_true",
                        help="compare with the files in --out instead of writing them")
    args = parser.parse_args()
    files = generate()
    if args.check:
        stale = []
        for name, data in files.items():
            path = os.path.join(args.out, name)
            if not os.path.exists(path) or open(path, "rb").read() != data:
                stale.append(name)
        if stale:
            raise SystemExit("differ from what the sources give: " + ", ".join(stale))
        print("resources/fonts is up to date")
        return
    os.makedirs(args.out, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
        print("%-12s %8d bytes" % (name, len(data)))


if __name__ == "__main__":
    main()
