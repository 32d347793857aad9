#!/usr/bin/env python3
"""Writes the generated inputs of bench/corpus_bench.py. Every file comes
from a fixed seed, so each run writes the same bytes.

    text2000.pdf   2,000 pages of 60 lines of running text in five standard
                   fonts that are not embedded (Flate-compressed content)
    text20.pdf     the first 20 of those pages: the same kind of file, for
                   comparing memory use against the length of a document
    scan20.pdf     20 Letter pages, each one 300 dpi bilevel image of
                   text-like blocks, CCITT G4 coded with libtiff's tiffcp
                   (without tiffcp: 8-bit gray, Flate-compressed)
    paths100k.pdf  one page of exactly 100,000 path construction and
                   painting operators: filled and stroked curves, lines,
                   rectangles, closed shapes, with colours, widths, dashes
    big200.pdf     the pages of text2000.pdf, each also holding an
                   incompressible 8-bit image of about 95 KB: a file of
                   about 200 MB that is only counted, not converted

    python3 bench/make_bench_pdfs.py OUTDIR [NAME...]   (default: all)
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.normpath(os.path.join(HERE, "..", "scripts"))

# Letter, in points.
PAGE_W, PAGE_H = 612, 792


class Writer:
    """Writes numbered objects straight to a file (so a 200 MB file never
    sits in memory), then the cross-reference table and the trailer. The
    file appears under its name only when complete."""

    def __init__(self, path):
        self.path = path
        self.part = path + ".part"
        self.f = open(self.part, "wb")
        self.f.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
        self.offsets = {}
        self.next = 1

    def reserve(self):
        n = self.next
        self.next += 1
        return n

    def put(self, num, body):
        self.offsets[num] = self.f.tell()
        self.f.write(b"%d 0 obj\n" % num)
        self.f.write(body)
        self.f.write(b"\nendobj\n")

    def stream(self, num, entries, data, compress=True):
        if compress:
            data = zlib.compress(data, 6)
            entries += b" /Filter /FlateDecode"
        self.offsets[num] = self.f.tell()
        self.f.write(b"%d 0 obj\n<< %s /Length %d >>\nstream\n" % (num, entries, len(data)))
        self.f.write(data)
        self.f.write(b"\nendstream\nendobj\n")

    def close(self, root):
        size = self.next
        missing = [n for n in range(1, size) if n not in self.offsets]
        if missing:
            raise ValueError("objects reserved but not written: %s" % missing[:10])
        xref = self.f.tell()
        out = [b"xref\n0 %d\n0000000000 65535 f \n" % size]
        out += [b"%010d 00000 n \n" % self.offsets[n] for n in range(1, size)]
        out.append(b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, root, xref))
        self.f.write(b"".join(out))
        self.f.close()
        os.replace(self.part, self.path)


def finish(w, kids):
    """The catalog and the page tree root (object 2, reserved first) over
    the pages in KIDS, then the file's end."""
    catalog = 1
    w.put(catalog, b"<< /Type /Catalog /Pages 2 0 R >>")
    w.put(2, b"<< /Type /Pages /Count %d /Kids [%s] /MediaBox [0 0 %d %d] >>"
          % (len(kids), b" ".join(b"%d 0 R" % k for k in kids), PAGE_W, PAGE_H))
    w.close(catalog)


def start(path):
    w = Writer(path)
    assert w.reserve() == 1 and w.reserve() == 2
    return w


# ---------------------------------------------------------------- text

WORDS = ("the of and to in is that for it as with was on be by this are or his from at which but not "
         "have an they you were her all she there would their we him been has when who will more no if "
         "out so said what up its about into than them can only other new some could time these two may "
         "then do first any my now such like our over man me even most made after also did many before "
         "(parenthesis) back\\slash section number 1,234.56 -- 42% first-class").split()
FONTS = [b"Helvetica", b"Times-Roman", b"Courier", b"Helvetica-Bold", b"Times-Italic"]


def pdf_string(text):
    return b"(" + text.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)") + b")"


def text_pages(rnd):
    """An endless run of page contents: 60 lines of 16 words each, the
    font changing every line, some lines spaced with TJ kerning."""
    while True:
        ops = [b"BT 11 TL 40 750 Td"]
        for line in range(60):
            font = line % len(FONTS)
            ops.append(b"/F%d %d Tf" % (font + 1, 9 if font else 10))
            words = [rnd.choice(WORDS).encode() for _ in range(16)]
            if line % 7 == 3:
                parts = []
                for word in words:
                    parts.append(pdf_string(word + b" "))
                    parts.append(b"%d" % rnd.randint(-40, 40))
                ops.append(b"[" + b" ".join(parts[:-1]) + b"] TJ T*")
            else:
                ops.append(pdf_string(b" ".join(words)) + b" Tj T*")
        ops.append(b"ET")
        yield b"\n".join(ops)


def put_fonts(w):
    """Five standard fonts, not embedded, in one shared font dictionary."""
    refs = []
    for name in FONTS:
        n = w.reserve()
        w.put(n, b"<< /Type /Font /Subtype /Type1 /BaseFont /%s /Encoding /WinAnsiEncoding >>" % name)
        refs.append(n)
    fonts = w.reserve()
    w.put(fonts, b"<< %s >>" % b" ".join(b"/F%d %d 0 R" % (i + 1, r) for i, r in enumerate(refs)))
    return fonts


def write_text(path, pages, seed=5):
    """PAGES pages of running text. The same seed gives the same first
    pages whatever the length, so text20.pdf is the start of text2000.pdf."""
    rnd = random.Random(seed)
    w = start(path)
    fonts = put_fonts(w)
    resources = w.reserve()
    w.put(resources, b"<< /Font %d 0 R /ProcSet [/PDF /Text] >>" % fonts)
    kids = []
    contents = text_pages(rnd)
    for _ in range(pages):
        page, content = w.reserve(), w.reserve()
        w.put(page, b"<< /Type /Page /Parent 2 0 R /Contents %d 0 R /Resources %d 0 R >>" % (content, resources))
        w.stream(content, b"", next(contents))
        kids.append(page)
    finish(w, kids)


def write_big(path, pages=2000, target=200 * 1000 * 1000, seed=5, image_seed=17):
    """The pages of write_text, each with an image of random (so
    incompressible, stored unfiltered) gray pixels drawn in a corner, sized
    so that the file comes to about TARGET bytes."""
    rnd = random.Random(seed)
    pixels = random.Random(image_seed)
    # About 2.5 KB of compressed text, page and image dictionaries per page.
    width = 320
    height = max(1, (target // pages - 2500) // width)
    w = start(path)
    fonts = put_fonts(w)
    kids = []
    contents = text_pages(rnd)
    for _ in range(pages):
        page, content, image = w.reserve(), w.reserve(), w.reserve()
        w.put(page, b"<< /Type /Page /Parent 2 0 R /Contents %d 0 R"
              b" /Resources << /Font %d 0 R /XObject << /Im %d 0 R >> >> >>" % (content, fonts, image))
        w.stream(content, b"", next(contents) + b"\nq 64 0 0 64 530 20 cm /Im Do Q")
        w.stream(image, b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray"
                 b" /BitsPerComponent 8" % (width, height), pixels.randbytes(width * height), compress=False)
        kids.append(page)
    finish(w, kids)


# ---------------------------------------------------------------- scans

def scan_rows(rnd, w, h, specks=300):
    """A bilevel page (1 is black, rows padded to a byte): lines of word
    blocks, plus SPECKS specks of dirt (bench_convert.sh's scan has none)."""
    stride = (w + 7) // 8
    blank = bytes(stride)
    rows = [blank] * h
    y = 150
    while y < h - 200:
        line = bytearray(stride)
        x = 20
        while x < stride - 40:
            word = rnd.randint(5, 28)
            line[x:x + word] = b"\xfc" * word
            x += word + rnd.randint(3, 5)
        line = bytes(line)
        for yy in range(y, y + 28):
            rows[yy] = line
        y += rnd.randint(45, 60)
    for _ in range(specks):
        yy, xx = rnd.randrange(h), rnd.randrange(stride)
        row = bytearray(rows[yy])
        row[xx] |= 1 << rnd.randrange(8)
        rows[yy] = bytes(row)
    return rows


def g4(rows, w, h):
    """The rows coded CCITT G4 by tiffcp: written as an uncompressed,
    min-is-white, single-strip TIFF and recompressed."""
    sys.dont_write_bytecode = True  # no __pycache__ in scripts/
    sys.path.insert(0, SCRIPTS)
    import make_ccitt_fixtures as ccitt
    strip = b"".join(rows)
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, "in.tif"), os.path.join(tmp, "out.tif")
        entries = [(256, 4, w), (257, 4, h), (258, 3, 1), (259, 3, 1), (262, 3, 0), (273, 4, 8 + 2 + 12 * 9 + 4),
                   (277, 3, 1), (278, 4, h), (279, 4, len(strip))]
        head = bytearray(b"II*\x00" + struct.pack("<I", 8) + struct.pack("<H", len(entries)))
        for tag, typ, value in entries:
            head += struct.pack("<HHIHH", tag, typ, 1, value, 0) if typ == 3 else struct.pack("<HHII", tag, typ, 1, value)
        head += struct.pack("<I", 0)
        with open(src, "wb") as f:
            f.write(bytes(head) + strip)
        subprocess.run(["tiffcp", "-c", "g4", "-r", str(h), src, dst], check=True)
        return ccitt.read_strip(dst)


def gray(rows, w):
    """The bilevel rows as 8-bit gray (0 black, 255 white)."""
    table = [bytes(255 if not (byte >> (7 - bit)) & 1 else 0 for bit in range(8)) for byte in range(256)]
    return b"".join(b"".join(table[b] for b in row)[:w] for row in rows)


def write_scan(path, pages=20, seed=11):
    rnd = random.Random(seed)
    w_px, h_px = 2550, 3300  # Letter at 300 dpi
    use_g4 = shutil.which("tiffcp") is not None
    w = start(path)
    kids = []
    for _ in range(pages):
        rows = scan_rows(rnd, w_px, h_px)
        page, content, image = w.reserve(), w.reserve(), w.reserve()
        w.put(page, b"<< /Type /Page /Parent 2 0 R /Contents %d 0 R /Resources << /XObject << /Im %d 0 R >> >> >>"
              % (content, image))
        w.stream(content, b"", b"q %d 0 0 %d 0 0 cm /Im Do Q" % (PAGE_W, PAGE_H), compress=False)
        if use_g4:
            w.stream(image, b"/Type /XObject /Subtype /Image /Width %d /Height %d /BitsPerComponent 1"
                     b" /ColorSpace /DeviceGray /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns %d >>"
                     % (w_px, h_px, w_px), g4(rows, w_px, h_px), compress=False)
        else:
            w.stream(image, b"/Type /XObject /Subtype /Image /Width %d /Height %d /BitsPerComponent 8"
                     b" /ColorSpace /DeviceGray" % (w_px, h_px), gray(rows, w_px))
        kids.append(page)
    finish(w, kids)
    return "CCITT G4" if use_g4 else "8-bit gray (no tiffcp)"


# ---------------------------------------------------------------- paths

def path_ops(rnd, total):
    """Content with exactly TOTAL path construction and painting operators
    (m l c v y h re, f f* S s B b n), between colour, width, dash and join
    changes that are not counted."""
    out = []
    count = 0

    def pt():
        return "%.2f %.2f" % (rnd.uniform(-20, PAGE_W + 20), rnd.uniform(-20, PAGE_H + 20))

    def near(x, y, r):
        return "%.2f %.2f" % (x + rnd.uniform(-r, r), y + rnd.uniform(-r, r))

    while count < total:
        left = total - count
        x, y = rnd.uniform(0, PAGE_W), rnd.uniform(0, PAGE_H)
        r = rnd.uniform(3, 80)
        colour = "%.3f %.3f %.3f" % (rnd.random(), rnd.random(), rnd.random())
        if left < 8:
            # The rest as 2- and 3-operator paths, any count from 2 up.
            if left == 3 or left == 5 or left == 7:
                out.append("%s RG %s m %s l S" % (colour, pt(), pt()))
                count += 3
            else:
                out.append("%s rg %.2f %.2f %.2f %.2f re f" % (colour, x, y, r, r))
                count += 2
            continue
        kind = rnd.randrange(8)
        if kind == 0:    # filled curve shape: m c c l h f (6)
            out.append("%s rg %.2f %.2f m %s %s %s c %s %s %s c %s l h f"
                       % (colour, x, y, near(x, y, r), near(x, y, r), near(x, y, r),
                          near(x, y, r), near(x, y, r), near(x, y, r), near(x, y, r)))
            count += 6
        elif kind == 1:  # stroked polyline: m l l l S (5)
            out.append("%s RG %.2f w %d j %.2f %.2f m %s l %s l %s l S"
                       % (colour, rnd.uniform(0.1, 5), rnd.randrange(3), x, y,
                          near(x, y, r), near(x, y, r), near(x, y, r)))
            count += 5
        elif kind == 2:  # stroked curves with v and y: m c v y S (5)
            out.append("%s RG %.2f w %.2f %.2f m %s %s %s c %s %s v %s %s y S"
                       % (colour, rnd.uniform(0.2, 3), x, y, near(x, y, r), near(x, y, r), near(x, y, r),
                          near(x, y, r), near(x, y, r), near(x, y, r), near(x, y, r)))
            count += 5
        elif kind == 3:  # rectangle filled and stroked: re B (2)
            out.append("%s rg 0 G 0.5 w %.2f %.2f %.2f %.2f re B" % (colour, x, y, r, r * 0.6))
            count += 2
        elif kind == 4:  # even-odd star: m l l l l h f* (7)
            out.append("%s rg %.2f %.2f m %s l %s l %s l %s l h f*"
                       % (colour, x, y, near(x, y, r), near(x, y, r), near(x, y, r), near(x, y, r)))
            count += 7
        elif kind == 5:  # dashed line: m l S (3)
            out.append("[%d %d] 0 d %s RG 1 w %.2f %.2f m %s l S [] 0 d"
                       % (rnd.randint(1, 8), rnd.randint(1, 8), colour, x, y, near(x, y, r)))
            count += 3
        elif kind == 6:  # closed, filled and stroked curve: m c c b (4)
            out.append("%s rg %s RG %.2f %.2f m %s %s %s c %s %s %s c b"
                       % (colour, colour, x, y, near(x, y, r), near(x, y, r), near(x, y, r),
                          near(x, y, r), near(x, y, r), near(x, y, r)))
            count += 4
        else:            # closed stroke and a path ended without paint: m l l s, m l n (6)
            out.append("%s RG %.2f %.2f m %s l %s l s %.2f %.2f m %s l n"
                       % (colour, x, y, near(x, y, r), near(x, y, r), x, y, near(x, y, r)))
            count += 6
    assert count == total
    return "\n".join(out).encode()


def write_paths(path, operators=100000, seed=13):
    rnd = random.Random(seed)
    w = start(path)
    page, content = w.reserve(), w.reserve()
    w.put(page, b"<< /Type /Page /Parent 2 0 R /Contents %d 0 R >>" % content)
    w.stream(content, b"", path_ops(rnd, operators))
    finish(w, [page])


# ---------------------------------------------------------------- all

# name: (what it is, writer)
FILES = {
    "text2000.pdf": ("2,000 pages of text, 5 standard fonts not embedded", lambda p: write_text(p, 2000)),
    "text20.pdf": ("the first 20 pages of text2000.pdf", lambda p: write_text(p, 20)),
    "scan20.pdf": ("20 pages of 300 dpi scans", write_scan),
    "paths100k.pdf": ("1 page of 100,000 path operators", write_paths),
    "big200.pdf": ("text2000.pdf's pages with a 95 KB random image each", write_big),
}


def make(folder, name):
    """Writes NAME into FOLDER unless a finished copy is there already
    (generation is deterministic); returns its path and a note."""
    path = os.path.join(folder, name)
    if os.path.exists(path):
        return path, "reused"
    note = FILES[name][1](path)
    return path, note or "written"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name in sys.argv[2:] or list(FILES):
        if name not in FILES:
            sys.exit("unknown file %s (one of %s)" % (name, ", ".join(FILES)))
        path, note = make(folder, name)
        print("%-14s %8.1f MB  %s (%s)" % (name, os.path.getsize(path) / 1e6, FILES[name][0], note))


if __name__ == "__main__":
    main()
