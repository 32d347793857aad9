#!/usr/bin/env python3
"""Builds the fax fixtures of tests/data/ccitt and the seeds of
tests/fuzz/corpus/ccitt.

Two bilevel source images (text-like shapes 300 x 120, and long runs
3000 x 30 that use every run-length code) are written as uncompressed TIFFs
and recompressed with libtiff's tiffcp (G3 1-D, G3 2-D, byte-aligned EOLs,
G4). The single strip of each result is cut out as <name>.bin; the expected
pixels are <image>.pbm (P4: 1 is black, rows padded to a byte, the layout
the decoder returns).

Layouts tiffcp cannot write (rows without EOLs, the K > 0 tag bits without
EOLs, byte-aligned G4 rows, no end-of-block code) come from the small
encoder below. That encoder first has to reproduce every tiffcp output
byte for byte, which checks it and the code tables it shares with the
decoder (parsed from codecs/ccitt_tables.cpp).

    python3 scripts/make_ccitt_fixtures.py
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
DATA = os.path.join(ROOT, "tests", "data", "ccitt")
SEEDS = os.path.join(ROOT, "tests", "fuzz", "corpus", "ccitt")


# ---------------------------------------------------------------- images

def text_image():
    """300 x 120: a frame, rows of blocky glyphs, diagonals, a disc, a
    checkerboard patch and rows touching both edges."""
    w, h = 300, 120
    img = [[0] * w for _ in range(h)]

    def put(x, y, v=1):
        if 0 <= x < w and 0 <= y < h:
            img[y][x] = v

    for x in range(w):
        put(x, 0)
        put(x, h - 1)
    for y in range(h):
        put(0, y)
        put(w - 1, y)
    glyphs = [
        ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
        ["11110", "10001", "11110", "10001", "10001", "10001", "11110"],
        ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
        ["10001", "11011", "10101", "10001", "10001", "10001", "10001"],
        ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
        ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
        ["00000", "00000", "00000", "00000", "00000", "00000", "00000"],
    ]
    seed = 12345
    for line in range(5):
        y0 = 6 + line * 11
        for col in range(45):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            g = glyphs[(seed >> 16) % len(glyphs)]
            scale = 2 if line == 2 else 1
            for gy, bits in enumerate(g):
                for gx, b in enumerate(bits):
                    if b == "1":
                        for sy in range(scale):
                            for sx in range(scale):
                                put(4 + col * 6 * scale + gx * scale + sx, y0 + gy * scale + sy)
    for i in range(55):
        put(10 + i, 64 + i // 2)
        put(120 - i, 64 + i // 2)
        put(130 + 2 * i, 64 + i // 3)
    cx, cy, r = 220, 90, 18
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                put(x, y)
    for y in range(95, 113):
        for x in range(20, 90):
            put(x, y, (x + y) & 1)
    for x in range(w):
        put(x, 100)
    for x in range(150, 300):
        put(x, 105)
    for x in range(0, 1):
        put(x, 108)
    return w, h, img


def wide_image():
    """3000 pixels wide: runs of every terminating length, every make-up
    multiple and runs past 2560, each in both colours, then a few plain
    rows (all white, all black, long runs, short periodic runs)."""
    w = 3000
    lengths = list(range(1, 64)) + [64 * m + (m * 13) % 64 for m in range(1, 41)] + \
        [64, 128, 1728, 2560, 2561, 2623, 2624, 2700, 2990]
    rows, row = [], []

    def add(n, colour):
        nonlocal row
        if len(row) + n > w:
            row += [1 - row[-1]] * (w - len(row))
            rows.append(row)
            row = []
        row += [colour] * n

    for colour in (0, 1):
        for n in lengths:
            # A row starts white: a black run first needs a white run of 1.
            if (row[-1] if row else 1) == colour:
                add(1, 1 - colour)
            add(n, colour)
    row += [1 - row[-1]] * (w - len(row))
    rows.append(row)
    rows.append([0] * w)
    rows.append([1] * w)
    rows.append([0] * 2600 + [1] * 400)
    rows.append([1] * 2700 + [0] * 300)
    rows.append([(x // 3) & 1 for x in range(w)])
    for i in range(6):
        rows.append([1 if (x + 37 * i) % 997 < 40 else 0 for x in range(w)])
    return w, len(rows), rows


def inverted(image):
    w, h, img = image
    return w, h, [[1 - v for v in row] for row in img]


def packed_rows(image):
    w, h, img = image
    out = bytearray()
    for row in img:
        for i in range(0, w, 8):
            byte = 0
            for b in range(8):
                byte = byte << 1 | (row[i + b] if i + b < w else 0)
            out.append(byte)
    return bytes(out)


def write_pbm(path, image):
    w, h, _ = image
    with open(path, "wb") as f:
        f.write(b"P4\n%d %d\n" % (w, h))
        f.write(packed_rows(image))


# ---------------------------------------------------------------- TIFF

def write_tiff(path, image):
    """Uncompressed, 1 bit, min-is-white (1 is black), one strip, 200 dpi
    (so that libtiff's G3 2-D coding uses K = 4)."""
    w, h, _ = image
    strip = packed_rows(image)
    entries = [
        (256, 4, 1, w), (257, 4, 1, h), (258, 3, 1, 1), (259, 3, 1, 1), (262, 3, 1, 0),
        (273, 4, 1, None), (277, 3, 1, 1), (278, 4, 1, h), (279, 4, 1, len(strip)),
        (282, 5, 1, None), (283, 5, 1, None), (296, 3, 1, 2),
    ]
    ifd_offset = 8
    ifd_size = 2 + 12 * len(entries) + 4
    rational_offset = ifd_offset + ifd_size
    strip_offset = rational_offset + 8
    out = bytearray(b"II*\x00" + struct.pack("<I", ifd_offset))
    out += struct.pack("<H", len(entries))
    for tag, typ, count, value in entries:
        if tag == 273:
            value = strip_offset
        if tag in (282, 283):
            value = rational_offset
        if typ == 3:
            out += struct.pack("<HHIHH", tag, typ, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, typ, count, value)
    out += struct.pack("<I", 0)
    out += struct.pack("<II", 200, 1)
    out += strip
    with open(path, "wb") as f:
        f.write(out)


def read_strip(path):
    """The bytes of the only strip of a little- or big-endian TIFF."""
    data = open(path, "rb").read()
    e = "<" if data[:2] == b"II" else ">"
    (ifd,) = struct.unpack(e + "I", data[4:8])
    (n,) = struct.unpack(e + "H", data[ifd:ifd + 2])
    tags = {}
    for i in range(n):
        tag, typ, count = struct.unpack(e + "HHI", data[ifd + 2 + 12 * i: ifd + 10 + 12 * i])
        raw = data[ifd + 10 + 12 * i: ifd + 14 + 12 * i]
        if count != 1:
            tags[tag] = None
        elif typ == 3:
            tags[tag] = struct.unpack(e + "H", raw[:2])[0]
        else:
            tags[tag] = struct.unpack(e + "I", raw)[0]
    if tags.get(273) is None or tags.get(279) is None:
        sys.exit("%s: not a single-strip TIFF" % path)
    if tags.get(266, 1) != 1:
        sys.exit("%s: bits are not most significant first" % path)
    return data[tags[273]: tags[273] + tags[279]]


def tiffcp(image, compression):
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.tif")
        dst = os.path.join(tmp, "out.tif")
        write_tiff(src, image)
        subprocess.run(["tiffcp", "-c", compression, "-r", str(image[1]), src, dst], check=True)
        return read_strip(dst)


# ---------------------------------------------------------------- encoder

def load_codes():
    """The code lists of codecs/ccitt_tables.cpp: {list name: [(bits, value)]}."""
    text = open(os.path.join(ROOT, "codecs", "ccitt_tables.cpp")).read()
    lists = {}
    for m in re.finditer(r"constexpr TCode (k\w+)\[\] = \{(.*?)\n\};", text, re.S):
        lists[m.group(1)] = re.findall(r'\{"([01]+)", (\w+)\}', m.group(2))
    return lists


CODES = load_codes()


def run_codes(colour):
    name = "Black" if colour else "White"
    codes = {}
    for key in ("k%sTerminating" % name, "k%sMakeUp" % name, "kExtendedMakeUp"):
        for bits, value in CODES[key]:
            codes[int(value)] = bits
    return codes


RUNS = [run_codes(0), run_codes(1)]
MODES = {value: bits for bits, value in CODES["kModeCodes"] if value != "kModeEscape"}
VERTICAL = {-3: "kVL3", -2: "kVL2", -1: "kVL1", 0: "kV0", 1: "kVR1", 2: "kVR2", 3: "kVR3"}
EOL = "000000000001"


class Bits:
    def __init__(self):
        self.bits = []

    def put(self, code):
        self.bits.extend(int(c) for c in code)

    def align(self):
        while len(self.bits) % 8:
            self.bits.append(0)

    def align_eol_end(self):
        """Fill bits so that a 12-bit EOL written next ends on a byte."""
        while (len(self.bits) + 12) % 8:
            self.bits.append(0)

    def bytes(self):
        self.align()
        return bytes(int("".join(map(str, self.bits[i:i + 8])), 2) for i in range(0, len(self.bits), 8))


def put_run(out, run, colour):
    codes = RUNS[colour]
    while run >= 2624:
        out.put(codes[2560])
        run -= 2560
    if run >= 64:
        out.put(codes[run // 64 * 64])
        run %= 64
    out.put(codes[run])


def encode_1d(out, row):
    x, colour, w = 0, 0, len(row)
    while True:
        end = x
        while end < w and row[end] == colour:
            end += 1
        put_run(out, end - x, colour)
        x = end
        if x >= w:
            return
        colour ^= 1


def find_diff(row, start, colour):
    """The first position from start whose pixel is not colour."""
    x = start
    while x < len(row) and row[x] == colour:
        x += 1
    return x


def encode_2d(out, row, ref):
    w = len(row)
    a0 = 0
    a1 = 0 if row[0] else find_diff(row, 0, 0)
    b1 = 0 if ref[0] else find_diff(ref, 0, 0)
    while True:
        b2 = find_diff(ref, b1, ref[b1]) if b1 < w else w
        if b2 >= a1:
            d = a1 - b1
            if -3 <= d <= 3:
                out.put(MODES[VERTICAL[d]])
                a0 = a1
            else:
                a2 = find_diff(row, a1, row[a1]) if a1 < w else w
                out.put(MODES["kHorizontal"])
                first = 0 if (a0 + a1 == 0 or row[a0] == 0) else 1
                put_run(out, a1 - a0, first)
                put_run(out, a2 - a1, first ^ 1)
                a0 = a2
        else:
            out.put(MODES["kPass"])
            a0 = b2
        if a0 >= w:
            return
        colour = row[a0]
        a1 = find_diff(row, a0, colour)
        b1 = find_diff(ref, a0, 1 - colour)
        b1 = find_diff(ref, b1, colour)


def encode(image, k, eols=True, fill=False, align=False, end_code=True):
    """K < 0: T.6 rows, align puts each row (and the EOFB) on a byte.
    K >= 0 with eols: an EOL before every row (fill: ending on a byte),
    then for K > 0 the tag bit; the RTC at the end as libtiff writes it.
    K >= 0 without eols: rows back to back (align: each on a byte), the tag
    bit first for K > 0."""
    w, h, img = image
    out = Bits()
    ref = [0] * w
    left = 0  # two-dimensional rows before the next one-dimensional row
    tag_1d = True
    for row in img:
        if k < 0:
            if align:
                out.align()
            encode_2d(out, row, ref)
        else:
            if eols:
                if fill:
                    out.align_eol_end()
                out.put(EOL)
            elif align:
                out.align()
            if k > 0:
                out.put("1" if tag_1d else "0")
                if tag_1d:
                    encode_1d(out, row)
                    tag_1d, left = False, k - 1
                else:
                    encode_2d(out, row, ref)
                    left -= 1
                    if left == 0:
                        tag_1d = True
            else:
                encode_1d(out, row)
        ref = row
    if end_code:
        if k < 0:
            if align:
                out.align()
            out.put(EOL + EOL)
        else:
            tag = ("1" if tag_1d else "0") if k > 0 else ""
            for _ in range(6):
                out.put(EOL + tag)
    return out.bytes()


# ---------------------------------------------------------------- fixtures

def flags(k, align=False, eol=False, eob=True):
    """The fuzz target's parameter byte (see tests/fuzz/fuzz_ccitt.cpp)."""
    kind = {0: 0, -1: 1, 2: 2, 4: 3}[k]
    return kind | (4 if align else 0) | (8 if eol else 0) | (16 if eob else 0)


def main():
    if not shutil.which("tiffcp"):
        sys.exit("tiffcp (libtiff tools) is needed")
    os.makedirs(DATA, exist_ok=True)
    os.makedirs(SEEDS, exist_ok=True)
    images = {"text": text_image(), "wide": wide_image(), "text_inv": inverted(text_image())}
    for name, image in images.items():
        write_pbm(os.path.join(DATA, name + ".pbm"), image)

    # (file, image, tiffcp compression or None, encoder arguments, fuzz flags)
    # tiffcp ends G3 data without an RTC and G4 data with an EOFB.
    fixtures = [
        ("text_g3_1d", "text", "g3", dict(k=0, end_code=False), flags(0, eol=True, eob=False)),
        ("text_g3_2d", "text", "g3:2d", dict(k=4, end_code=False), flags(4, eol=True, eob=False)),
        ("text_g3_1d_fill", "text", "g3:fill", dict(k=0, fill=True, end_code=False),
         flags(0, True, True, False)),
        ("text_g3_2d_fill", "text", "g3:2d:fill", dict(k=4, fill=True, end_code=False),
         flags(4, True, True, False)),
        ("text_g4", "text", "g4", dict(k=-1), flags(-1)),
        ("text_inv_g4", "text_inv", "g4", dict(k=-1), flags(-1)),
        ("wide_g3_1d", "wide", "g3", dict(k=0, end_code=False), flags(0, eol=True, eob=False)),
        ("wide_g3_1d_fill", "wide", "g3:fill", dict(k=0, fill=True, end_code=False),
         flags(0, True, True, False)),
        ("wide_g3_2d", "wide", "g3:2d", dict(k=4, end_code=False), flags(4, eol=True, eob=False)),
        ("wide_g4", "wide", "g4", dict(k=-1), flags(-1)),
        # Written by the encoder alone.
        ("text_g3_1d_rtc", "text", None, dict(k=0), flags(0, eol=True)),
        ("text_g3_2d_rtc", "text", None, dict(k=4), flags(4, eol=True)),
        ("text_g3_2d_fill_rtc", "text", None, dict(k=4, fill=True), flags(4, True, True)),
        ("text_1d_plain", "text", None, dict(k=0, eols=False, end_code=False), flags(0, eob=False)),
        ("text_1d_plain_align", "text", None, dict(k=0, eols=False, align=True, end_code=False),
         flags(0, True, eob=False)),
        ("wide_1d_plain_align", "wide", None, dict(k=0, eols=False, align=True, end_code=False),
         flags(0, True, eob=False)),
        ("text_k2_plain", "text", None, dict(k=2, eols=False, end_code=False), flags(2, eob=False)),
        ("text_k2_plain_align", "text", None, dict(k=2, eols=False, align=True, end_code=False),
         flags(2, True, eob=False)),
        ("text_g4_align", "text", None, dict(k=-1, align=True), flags(-1, True)),
        ("text_g4_plain", "text", None, dict(k=-1, end_code=False), flags(-1, eob=False)),
    ]
    for name, image_name, compression, args, fuzz_flags in fixtures:
        image = images[image_name]
        data = encode(image, **args)
        if compression:
            reference = tiffcp(image, compression)
            if reference != data:
                sys.exit("%s: the encoder differs from tiffcp -c %s" % (name, compression))
        with open(os.path.join(DATA, name + ".bin"), "wb") as f:
            f.write(data)
        w, h, _ = image
        header = bytes([fuzz_flags]) + struct.pack(">HH", w - 1, h - 1)
        with open(os.path.join(SEEDS, name), "wb") as f:
            f.write(header + data)
        print("%-22s %6d bytes%s" % (name, len(data), "  (= tiffcp -c %s)" % compression if compression else ""))


if __name__ == "__main__":
    main()
