#!/usr/bin/env python3
"""Builds the JBIG2 fixtures of tests/data/codecs and their seeds in
tests/fuzz/corpus/image.

Each fixture is an embedded stream as a PDF carries it (segment headers and
data, no file header), encoded here from a bitmap this script draws:

  jbig2_mmr.jb2        a page information segment and an immediate lossless
                       generic region coded with MMR (rows coded as G4 by
                       the encoder of make_ccitt_fixtures.py), placed inside
                       the page, then an end of page;
  jbig2_generic.jb2    a page and an immediate generic region, arithmetic
                       coded (template 0, default adaptive pixels, no typical
                       prediction), placed inside the page;
  jbig2_symbols.glob   a symbol dictionary (Huffman coded with the standard
  jbig2_symbols.jb2    tables, one uncompressed collective bitmap per height
                       class) and a page whose text region (Huffman coded,
                       standard tables, two-row strips, bottom-left corner)
                       places those symbols as lines of text.

The expected pixels, <name>.pbm (P4: 1 is black, rows padded to a byte), are
the drawn bitmap; jbig2dec must decode each stream to exactly that bitmap,
or the script stops without writing anything.

    python3 scripts/make_jbig2_fixtures.py
"""
import heapq
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
DATA = os.path.join(ROOT, "tests", "data", "codecs")
SEEDS = os.path.join(ROOT, "tests", "fuzz", "corpus", "image")

sys.path.insert(0, HERE)
import make_ccitt_fixtures as ccitt  # noqa: E402  (the G4 row encoder)


# ---------------------------------------------------------------- drawing

# Glyphs drawn at twice these sizes: (rows, rows below the baseline).
GLYPHS = {
    "a": (["01110", "00001", "01111", "10001", "01111"], 0),
    "c": (["01111", "10000", "10000", "10000", "01111"], 0),
    "e": (["01110", "10001", "11111", "10000", "01110"], 0),
    "o": (["01110", "10001", "10001", "10001", "01110"], 0),
    "n": (["10110", "11001", "10001", "10001", "10001"], 0),
    "s": (["01111", "10000", "01110", "00001", "11110"], 0),
    "m": (["1111110", "1001001", "1001001", "1001001", "1001001"], 0),
    "b": (["10000", "10000", "10110", "11001", "10001", "10001", "11110"], 0),
    "d": (["00001", "00001", "01101", "10011", "10001", "10001", "01111"], 0),
    "h": (["10000", "10000", "10110", "11001", "10001", "10001", "10001"], 0),
    "l": (["110", "010", "010", "010", "010", "010", "111"], 0),
    "t": (["01000", "01000", "11110", "01000", "01000", "01001", "00110"], 0),
    "T": (["11111", "00100", "00100", "00100", "00100", "00100", "00100"], 0),
    "H": (["10001", "10001", "10001", "11111", "10001", "10001", "10001"], 0),
    "E": (["11111", "10000", "10000", "11110", "10000", "10000", "11111"], 0),
    "p": (["11110", "10001", "10001", "10001", "11110", "10000", "10000"], 2),
    "g": (["01111", "10001", "10001", "10001", "01111", "00001", "01110"], 2),
    "y": (["10001", "10001", "10001", "10011", "01101", "00001", "01110"], 2),
    ".": (["1"], 0),
}
SCALE = 2
LETTERS = [c for c in GLYPHS if c != "."]


def glyph_bitmap(name):
    """The glyph as rows of 0/1 at SCALE, and how far it reaches below the
    baseline."""
    rows, below = GLYPHS[name]
    out = []
    for row in rows:
        wide = [int(b) for b in row for _ in range(SCALE)]
        out += [list(wide) for _ in range(SCALE)]
    return out, below * SCALE


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0] * w for _ in range(h)]

    def put(self, x, y, v=1):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = v

    def paste(self, bitmap, left, top):
        for dy, row in enumerate(bitmap):
            for dx, v in enumerate(row):
                if v:
                    self.put(left + dx, top + dy)

    def image(self):
        return self.w, self.h, self.px


class Random:
    """A fixed linear congruential sequence, so every run draws the same."""

    def __init__(self, seed):
        self.state = seed

    def next(self, n):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.state >> 16) % n


def set_text(left, right, baselines, seed):
    """Lines of words of random glyphs between left and right, some words
    ending in a full stop: [(glyph, left x, baseline y)]."""
    rnd = Random(seed)
    placed = []
    for baseline in baselines:
        x = left
        while True:
            word = [LETTERS[rnd.next(len(LETTERS))] for _ in range(2 + rnd.next(6))]
            if rnd.next(4) == 0:
                word.append(".")
            width = sum(len(glyph_bitmap(g)[0][0]) + 2 for g in word)
            if x + width > right:
                break
            for g in word:
                placed.append((g, x, baseline))
                x += len(glyph_bitmap(g)[0][0]) + 2
            x += 6
    return placed


def draw_text(canvas, placed):
    for g, x, baseline in placed:
        bitmap, below = glyph_bitmap(g)
        canvas.paste(bitmap, x, baseline + below - len(bitmap) + 1)


def draw_figures(canvas, x0, y0):
    """Shapes beside the text: a disc, diagonals, a checkerboard patch and a
    hatched box, so the coders see more than glyph strokes."""
    cx, cy, r = x0 + 20, y0 + 20, 16
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                canvas.put(x, y)
    for i in range(40):
        canvas.put(x0 + 45 + i, y0 + i)
        canvas.put(x0 + 85 - i, y0 + i)
        canvas.put(x0 + 95 + i, y0 + i // 3)
    for y in range(y0, y0 + 16):
        for x in range(x0 + 140, x0 + 180):
            canvas.put(x, y, (x + y) & 1)
    for y in range(y0 + 20, y0 + 40):
        for x in range(x0 + 140, x0 + 200):
            if y in (y0 + 20, y0 + 39) or x in (x0 + 140, x0 + 199) or (x - y) % 5 == 0:
                canvas.put(x, y)


def frame(canvas, left, top, right, bottom):
    for x in range(left, right + 1):
        canvas.put(x, top)
        canvas.put(x, bottom)
    for y in range(top, bottom + 1):
        canvas.put(left, y)
        canvas.put(right, y)


def crop(image, left, top, w, h):
    """The region of a page; every pixel outside it must be white, so the
    page is exactly that region on a white ground."""
    pw, ph, px = image
    for y in range(ph):
        for x in range(pw):
            if px[y][x] and not (left <= x < left + w and top <= y < top + h):
                sys.exit("a drawn pixel lies outside the region")
    return w, h, [row[left:left + w] for row in px[top:top + h]]


# ---------------------------------------------------------------- segments

def segment(number, kind, data, page=1, refers_to=()):
    """A segment header (number, type, referred-to segments, page
    association in one byte, data length) followed by the data."""
    assert len(refers_to) <= 4 and page < 256
    size = 1 if number <= 256 else 2 if number <= 65536 else 4
    out = struct.pack(">IBB", number, kind, len(refers_to) << 5)
    for r in refers_to:
        out += r.to_bytes(size, "big")
    return out + struct.pack(">BI", page, len(data)) + data


PAGE_INFO, END_OF_PAGE = 48, 49
SYMBOL_DICTIONARY, TEXT_REGION, GENERIC_REGION, LOSSLESS_GENERIC_REGION = 0, 6, 38, 39


def page_info(number, w, h):
    """Size, no resolution, white default pixel, OR, not striped."""
    return segment(number, PAGE_INFO, struct.pack(">IIIIBH", w, h, 0, 0, 0, 0))


def region_info(w, h, x, y):
    """Size, place on the page, OR with the page."""
    return struct.pack(">IIIIB", w, h, x, y, 0)


# ---------------------------------------------------------------- MQ coder

# Qe, next index after an MPS, next index after an LPS, MPS switch.
QE = [
    (0x5601, 1, 1, 1), (0x3401, 2, 6, 0), (0x1801, 3, 9, 0), (0x0AC1, 4, 12, 0),
    (0x0521, 5, 29, 0), (0x0221, 38, 33, 0), (0x5601, 7, 6, 1), (0x5401, 8, 14, 0),
    (0x4801, 9, 14, 0), (0x3801, 10, 14, 0), (0x3001, 11, 17, 0), (0x2401, 12, 18, 0),
    (0x1C01, 13, 20, 0), (0x1601, 29, 21, 0), (0x5601, 15, 14, 1), (0x5401, 16, 14, 0),
    (0x5101, 17, 15, 0), (0x4801, 18, 16, 0), (0x3801, 19, 17, 0), (0x3401, 20, 18, 0),
    (0x3001, 21, 19, 0), (0x2801, 22, 19, 0), (0x2401, 23, 20, 0), (0x2201, 24, 21, 0),
    (0x1C01, 25, 22, 0), (0x1801, 26, 23, 0), (0x1601, 27, 24, 0), (0x1401, 28, 25, 0),
    (0x1201, 29, 26, 0), (0x1101, 30, 27, 0), (0x0AC1, 31, 28, 0), (0x09C1, 32, 29, 0),
    (0x08A1, 33, 30, 0), (0x0521, 34, 31, 0), (0x0441, 35, 32, 0), (0x02A1, 36, 33, 0),
    (0x0221, 37, 34, 0), (0x0141, 38, 35, 0), (0x0111, 39, 36, 0), (0x0085, 40, 37, 0),
    (0x0049, 41, 38, 0), (0x0025, 42, 39, 0), (0x0015, 43, 40, 0), (0x0009, 44, 41, 0),
    (0x0005, 45, 42, 0), (0x0001, 45, 43, 0), (0x5601, 46, 46, 0),
]


class MQEncoder:
    """The adaptive binary arithmetic encoder: A the interval, C the code
    register, CT the bits left before the next byte goes out. The byte before
    the first output byte is a zero that is dropped at the end (no carry can
    reach it)."""

    def __init__(self, contexts):
        self.index = [0] * contexts
        self.mps = [0] * contexts
        self.a, self.c, self.ct = 0x8000, 0, 12
        self.out = bytearray([0])

    def byte_out(self):
        out = self.out
        if out[-1] == 0xFF:
            # A stuffed bit after 0xFF: seven bits go out.
            out.append(self.c >> 20)
            self.c &= 0xFFFFF
            self.ct = 7
        elif self.c < 0x8000000:
            out.append(self.c >> 19)
            self.c &= 0x7FFFF
            self.ct = 8
        else:
            out[-1] += 1  # the carry
            if out[-1] == 0xFF:
                self.c &= 0x7FFFFFF
                out.append(self.c >> 20)
                self.c &= 0xFFFFF
                self.ct = 7
            else:
                out.append((self.c >> 19) & 0xFF)
                self.c &= 0x7FFFF
                self.ct = 8

    def renormalise(self):
        while True:
            self.a <<= 1
            self.c <<= 1
            self.ct -= 1
            if self.ct == 0:
                self.byte_out()
            if self.a & 0x8000:
                return

    def encode(self, cx, bit):
        qe, nmps, nlps, switch = QE[self.index[cx]]
        self.a -= qe
        if bit == self.mps[cx]:
            if self.a & 0x8000:
                self.c += qe
                return
            if self.a < qe:
                self.a = qe
            else:
                self.c += qe
            self.index[cx] = nmps
        else:
            if self.a < qe:
                self.c += qe
            else:
                self.a = qe
            if switch:
                self.mps[cx] ^= 1
            self.index[cx] = nlps
        self.renormalise()

    def finish(self):
        """Puts out as few bits as pin the interval, then the 0xFF 0xAC
        marker that ends the coded data."""
        top = self.c + self.a
        self.c |= 0xFFFF
        if self.c >= top:
            self.c -= 0x8000
        self.c <<= self.ct
        self.byte_out()
        self.c <<= self.ct
        self.byte_out()
        if self.out[-1] != 0xFF:
            self.out.append(0xFF)
        self.out.append(0xAC)
        return bytes(self.out[1:])


# Template 0: twelve fixed neighbours and four adaptive pixels at their
# default places (3,-1), (-3,-1), (2,-2), (-2,-2).
TEMPLATE0_AT = [(3, -1), (-3, -1), (2, -2), (-2, -2)]
TEMPLATE0 = [(-1, -2), (0, -2), (1, -2), (-2, -1), (-1, -1), (0, -1), (1, -1), (2, -1),
             (-4, 0), (-3, 0), (-2, 0), (-1, 0)] + TEMPLATE0_AT


def encode_generic_template0(image):
    w, h, px = image
    coder = MQEncoder(1 << len(TEMPLATE0))
    for y in range(h):
        for x in range(w):
            cx = 0
            for dx, dy in TEMPLATE0:
                xx, yy = x + dx, y + dy
                cx = cx << 1 | (px[yy][xx] if 0 <= xx < w and yy >= 0 else 0)
            coder.encode(cx, px[y][x])
    return coder.finish()


# ---------------------------------------------------------------- Huffman

class BitWriter:
    def __init__(self):
        self.bits = []

    def put(self, value, count):
        self.bits += [(value >> (count - 1 - i)) & 1 for i in range(count)]

    def put_code(self, code):
        self.bits += [int(b) for b in code]

    def align(self):
        while len(self.bits) % 8:
            self.bits.append(0)

    def bytes(self):
        self.align()
        return bytes(int("".join(map(str, self.bits[i:i + 8])), 2) for i in range(0, len(self.bits), 8))


def canonical_codes(lengths):
    """Codes for prefix lengths given in table order: shorter first, and in
    table order within one length; length 0 has no code."""
    codes = [None] * len(lengths)
    count = [0] * (max(lengths) + 1)
    for n in lengths:
        count[n] += 1
    count[0] = 0
    first = 0
    for n in range(1, len(count)):
        first = (first + count[n - 1]) << 1
        code = first
        for i, length in enumerate(lengths):
            if length == n:
                codes[i] = format(code, "0%db" % n)
                code += 1
    return codes


class Table:
    """A standard table: lines (low, prefix length, range length, kind) where
    kind is "" for low .. low + 2^range - 1, "upper" for low and above,
    "oob" for the out-of-band value; "lower" lines (low and below) only
    take their place among the codes, nothing here needs them."""

    def __init__(self, lines):
        self.lines = lines
        self.codes = canonical_codes([line[1] for line in lines])

    def put(self, out, value):
        for (low, _, bits, kind), code in zip(self.lines, self.codes):
            if value is None:
                hit = kind == "oob"
            elif kind == "":
                hit = low <= value < low + (1 << bits)
            else:
                hit = kind == "upper" and value >= low
            if hit:
                out.put_code(code)
                if value is not None:
                    out.put(value - low, bits)
                return
        raise ValueError("no line of the table holds %r" % (value,))


TABLE_A = Table([(0, 1, 4, ""), (16, 2, 8, ""), (272, 3, 16, ""), (65808, 3, 32, "upper")])
TABLE_B = Table([(0, 1, 0, ""), (1, 2, 0, ""), (2, 3, 0, ""), (3, 4, 3, ""), (11, 5, 6, ""),
                 (75, 6, 32, "upper"), (0, 6, 0, "oob")])
TABLE_D = Table([(1, 1, 0, ""), (2, 2, 0, ""), (3, 3, 0, ""), (4, 4, 3, ""), (12, 5, 6, ""),
                 (76, 5, 32, "upper")])
TABLE_F = Table([(-2048, 5, 10, ""), (-1024, 4, 9, ""), (-512, 4, 8, ""), (-256, 4, 7, ""),
                 (-128, 5, 6, ""), (-64, 5, 5, ""), (-32, 4, 5, ""), (0, 2, 7, ""), (128, 3, 7, ""),
                 (256, 3, 8, ""), (512, 4, 9, ""), (1024, 4, 10, ""), (-2049, 6, 32, "lower"),
                 (2048, 6, 32, "upper")])
TABLE_H = Table([(-15, 8, 3, ""), (-7, 9, 1, ""), (-5, 8, 1, ""), (-3, 9, 0, ""), (-2, 7, 0, ""),
                 (-1, 4, 0, ""), (0, 2, 1, ""), (2, 5, 0, ""), (3, 6, 0, ""), (4, 3, 4, ""),
                 (20, 6, 1, ""), (22, 4, 4, ""), (38, 4, 5, ""), (70, 5, 6, ""), (134, 5, 7, ""),
                 (262, 6, 7, ""), (390, 7, 8, ""), (646, 6, 10, ""), (-16, 9, 32, "lower"),
                 (1670, 9, 32, "upper"), (0, 2, 0, "oob")])
TABLE_K = Table([(1, 1, 0, ""), (2, 2, 1, ""), (4, 4, 0, ""), (5, 4, 1, ""), (7, 5, 1, ""),
                 (9, 5, 2, ""), (13, 6, 2, ""), (17, 7, 2, ""), (21, 7, 3, ""), (29, 7, 4, ""),
                 (45, 7, 5, ""), (77, 7, 6, ""), (141, 7, 32, "upper")])


def huffman_lengths(weights):
    """Code lengths of a Huffman code for the weights (at least 1 bit)."""
    if len(weights) == 1:
        return [1]
    heap = [(w, i, [i]) for i, w in enumerate(weights)]
    heapq.heapify(heap)
    lengths = [0] * len(weights)
    tie = len(weights)
    while len(heap) > 1:
        w1, _, a = heapq.heappop(heap)
        w2, _, b = heapq.heappop(heap)
        for i in a + b:
            lengths[i] += 1
        heapq.heappush(heap, (w1 + w2, tie, a + b))
        tie += 1
    return lengths


# ---------------------------------------------------------------- symbols

def symbol_dictionary(names):
    """A symbol dictionary segment's data holding the glyphs, all exported.
    Returns the data and the glyph names in the dictionary's order (by
    height class, narrowest first within a class), which is the order of
    the symbol IDs."""
    classes = {}
    for name in names:
        bitmap, _ = glyph_bitmap(name)
        classes.setdefault(len(bitmap), []).append(name)
    order = []
    out = BitWriter()
    height = 0
    for h in sorted(classes):
        members = sorted(classes[h], key=lambda n: (len(glyph_bitmap(n)[0][0]), n))
        TABLE_D.put(out, h - height)
        height = h
        width = 0
        for name in members:
            w = len(glyph_bitmap(name)[0][0])
            TABLE_B.put(out, w - width)
            width = w
        TABLE_B.put(out, None)
        # The class's collective bitmap, uncompressed (size 0), from the
        # next byte: the glyphs side by side, each row padded to a byte.
        TABLE_A.put(out, 0)
        out.align()
        for y in range(h):
            row = [v for name in members for v in glyph_bitmap(name)[0][y]]
            out.bits += row + [0] * (-len(row) % 8)
        order += members
    # Export flags as runs: none left out, then every symbol.
    TABLE_A.put(out, 0)
    TABLE_A.put(out, len(order))
    flags = 0x0001  # Huffman; delta heights in table D, widths in table B
    header = struct.pack(">HII", flags, len(order), len(order))
    return header + out.bytes(), order


LOG_STRIPS = 1
STRIPS = 1 << LOG_STRIPS


def text_region(w, h, placed, order):
    """A text region segment's data placing the glyphs [(name, left,
    baseline)]: each instance's bottom-left pixel at (left, bottom row)."""
    ids = {name: i for i, name in enumerate(order)}
    uses = [1] * len(order)
    for name, _, _ in placed:
        uses[ids[name]] += 1
    code_lengths = huffman_lengths(uses)
    codes = canonical_codes(code_lengths)

    out = BitWriter()
    # The symbol ID code lengths, run-length coded: literal lengths, and
    # run code 32 to repeat the previous length 3 to 6 times.
    runs = []
    i = 0
    while i < len(code_lengths):
        n = 1
        while i + n < len(code_lengths) and code_lengths[i + n] == code_lengths[i] and n < 7:
            n += 1
        runs.append((code_lengths[i], 0))
        if n - 1 >= 3:
            runs.append((32, n - 1 - 3))
        else:
            runs += [(code_lengths[i], 0)] * (n - 1)
        i += n
    used = sorted({code for code, _ in runs})
    run_lengths = [0] * 35
    for code, length in zip(used, huffman_lengths([sum(1 for c, _ in runs if c == u) for u in used])):
        run_lengths[code] = length
    for length in run_lengths:
        out.put(length, 4)
    run_codes = canonical_codes(run_lengths)
    for code, extra in runs:
        out.put_code(run_codes[code])
        if code == 32:
            out.put(extra, 2)
    out.align()

    strips = {}
    for name, left, baseline in placed:
        bottom = baseline + glyph_bitmap(name)[1]
        strips.setdefault(bottom // STRIPS * STRIPS, []).append((left, bottom, name))
    strip_t = -STRIPS
    TABLE_K.put(out, 1)  # the first strip's T is counted from -STRIPS
    first_s = 0
    for t in sorted(strips):
        TABLE_K.put(out, (t - strip_t) // STRIPS)
        strip_t = t
        cur_s = None
        for left, bottom, name in sorted(strips[t]):
            if cur_s is None:
                TABLE_F.put(out, left - first_s)
                first_s = left
            else:
                TABLE_H.put(out, left - cur_s)
            out.put(bottom - t, LOG_STRIPS)
            out.put_code(codes[ids[name]])
            cur_s = left + len(glyph_bitmap(name)[0][0]) - 1
        TABLE_H.put(out, None)

    # Huffman, LOG_STRIPS-row strips, bottom-left corner, OR, white ground,
    # no offset; the standard tables F, H and K.
    flags = 0x0001 | LOG_STRIPS << 2
    return region_info(w, h, 0, 0) + struct.pack(">HHI", flags, 0, len(placed)) + out.bytes()


# ---------------------------------------------------------------- fixtures

def mmr_fixture():
    canvas = Canvas(341, 118)
    frame(canvas, 9, 5, 330, 112)
    draw_text(canvas, set_text(14, 326, [22, 45, 69], 2024))
    draw_figures(canvas, 14, 72)
    page = canvas.image()
    region = crop(page, 9, 5, 322, 108)
    data = struct.pack(">B", 1) + ccitt.encode(region, k=-1)  # MMR, ending in EOFB
    stream = (page_info(0, page[0], page[1]) +
              segment(1, LOSSLESS_GENERIC_REGION, region_info(322, 108, 9, 5) + data) +
              segment(2, END_OF_PAGE, b""))
    return page, stream


def generic_fixture():
    canvas = Canvas(301, 96)
    draw_text(canvas, set_text(6, 290, [17, 41], 7))
    draw_figures(canvas, 60, 50)
    frame(canvas, 4, 2, 294, 93)
    page = canvas.image()
    region = crop(page, 4, 2, 291, 92)
    header = struct.pack(">B8b", 0, *[v for at in TEMPLATE0_AT for v in at])
    data = header + encode_generic_template0(region)
    stream = page_info(0, page[0], page[1]) + segment(1, GENERIC_REGION, region_info(291, 92, 4, 2) + data)
    return page, stream


def symbols_fixture():
    canvas = Canvas(360, 110)
    # Odd baselines put instances on a strip's second row.
    placed = set_text(6, 354, [16, 41, 66, 91], 99)
    draw_text(canvas, placed)
    page = canvas.image()
    dictionary, order = symbol_dictionary(list(GLYPHS))
    globals_stream = segment(0, SYMBOL_DICTIONARY, dictionary, page=0)
    stream = (page_info(1, page[0], page[1]) +
              segment(2, TEXT_REGION, text_region(page[0], page[1], placed, order), refers_to=(0,)))
    return page, stream, globals_stream


def read_pbm(data):
    """Width, height and rows (padding cleared) of a P4 image."""
    fields, pos = [], 0
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P4":
        sys.exit("jbig2dec wrote no P4 image")
    w, h = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:]
    stride = (w + 7) // 8
    rows = [[(pixels[y * stride + x // 8] >> (7 - x % 8)) & 1 for x in range(w)] for y in range(h)]
    return w, h, rows


def reference_decode(stream, globals_stream=None):
    with tempfile.TemporaryDirectory() as tmp:
        page = os.path.join(tmp, "page.jb2")
        out = os.path.join(tmp, "out.pbm")
        with open(page, "wb") as f:
            f.write(stream)
        args = ["jbig2dec", "-q", "-e", "-t", "pbm", "-o", out]
        if globals_stream is not None:
            glob = os.path.join(tmp, "page.glob")
            with open(glob, "wb") as f:
                f.write(globals_stream)
            args.append(glob)
        subprocess.run(args + [page], check=True)
        with open(out, "rb") as f:
            return read_pbm(f.read())


def main():
    if not shutil.which("jbig2dec"):
        sys.exit("jbig2dec is needed")
    mmr_page, mmr = mmr_fixture()
    generic_page, generic = generic_fixture()
    symbols_page, symbols, symbols_globals = symbols_fixture()
    fixtures = [
        ("jbig2_mmr", mmr_page, mmr, None),
        ("jbig2_generic", generic_page, generic, None),
        ("jbig2_symbols", symbols_page, symbols, symbols_globals),
    ]
    for name, page, stream, globals_stream in fixtures:
        if reference_decode(stream, globals_stream) != page:
            sys.exit("%s: jbig2dec does not decode the stream to the drawn page" % name)

    for name, page, stream, globals_stream in fixtures:
        with open(os.path.join(DATA, name + ".jb2"), "wb") as f:
            f.write(stream)
        if globals_stream is not None:
            with open(os.path.join(DATA, name + ".glob"), "wb") as f:
                f.write(globals_stream)
        with open(os.path.join(DATA, name + ".pbm"), "wb") as f:
            f.write(b"P4\n%d %d\n" % (page[0], page[1]) + ccitt.packed_rows(page))
        if globals_stream is None:
            # The fuzz target's object 7 holds fixed bytes, not these
            # globals, so only the streams that need none become seeds.
            entries = "/Width %d /Height %d /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /JBIG2Decode" % (
                page[0], page[1])
            with open(os.path.join(SEEDS, name), "wb") as f:
                f.write(entries.encode("latin-1") + b"\n%%data\n" + stream)
        print("%-14s %3d x %3d  %5d bytes%s" % (name, page[0], page[1], len(stream),
                                                "  + %d bytes of globals" % len(globals_stream)
                                                if globals_stream else ""))


if __name__ == "__main__":
    main()
