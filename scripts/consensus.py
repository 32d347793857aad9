#!/usr/bin/env python3
"""Measures how closely quarvel's page renderer matches two independent
reference renderers, mutool draw and pdftoppm, on the real-world corpus.

    python3 scripts/consensus.py [--bin DIR] [--corpus DIR] [--pages N] [--only SUBSTR]
                                 [--jobs N] [--timeout S] [--csv FILE] [--keep DIR]
    python3 scripts/consensus.py --bin /tmp/bin_before --pages 1 --csv pages.csv

Each of the first N pages (default 3) of each PDF of the corpus (files that
need a password are skipped) is drawn at 96 dpi on its crop box by both
references. Only pages on which they agree form the consensus set: what two
unrelated renderers draw alike has a well-defined look. Each consensus page
is then converted with `quarvel convert FILE DEST "PAGE 100"` (quality 100
keeps JPEG loss far below the limits) and compared with both references; the
nearer one counts. A tool that fails or exceeds the time-out (default 60 s
per tool per page) has failed that page: it leaves the consensus set when a
reference failed, and is a mismatch when ours did.

The difference of two images, on a 0..255 scale:
  - sizes may differ by 1 px each way (page sizes round either way at 96 dpi)
    and both are cropped to the common size; more is never a match;
  - each pixel is compared with the 3x3 neighbourhood of the same place in the
    other image and the closest neighbour counts (absolute difference averaged
    over R, G, B), which forgives anti-aliasing and sub-pixel placement;
  - that is done both ways; the larger of the two means is THE DIFFERENCE;
  - the per-pixel maximum of both ways is averaged over 8x8 tiles; a tile
    above 16 is bad.
Two images MATCH when the difference is <= 2.0 and at most 0.05% of the tiles
(about 7 of a letter page) are bad; the same rule decides whether the
references agree and whether ours matches. The mean alone would pass a sparse
page with its text or a thin frame missing (a missing line of text on white
costs well under 1.0); the tiles catch such local differences, the mean broad
faint ones (a tint). Pages whose references substitute different fonts differ
beyond that and leave the consensus set. What can pass unseen is a difference
confined to a few tiles, such as a missing check box or word.

Output: a line per page, then totals with lines such as
    consensus: 412 pages agreed of 980; ours matches 37 (9.0%); mean difference 23.1
    without images: 301 consensus pages; ours matches 35 (11.6%)
(the mean is over the consensus pages ours drew at a matching size; pdfimages
tells which consensus pages hold images, which page lines mark). Exit
status 0 after a run, 77 without the corpus, 1 when a tool is missing; the
Debian packages: mupdf-tools poppler-utils libjpeg-turbo-progs python3-numpy.
"""
import argparse
import csv
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
MEAN_LIMIT = 2.0      # mean closest-neighbour difference, 0..255
TILE = 8              # side of the square tiles in which differences are averaged
TILE_LEVEL = 16       # a tile whose mean difference is above this is bad
TILE_SHARE = 0.0005   # share of bad tiles allowed in a match
DPI = "96"
np = None             # numpy, imported once the corpus is known to be there


def load_numpy():
    """Imports numpy; a Python without it hands over to Debian's python3, where
    python3-numpy installs it."""
    global np
    try:
        import numpy
        np = numpy
        return True
    except ImportError:
        system = "/usr/bin/python3"
        if os.path.exists(system) and not os.environ.get("CONSENSUS_REEXEC") \
                and os.path.realpath(sys.executable) != os.path.realpath(system):
            os.environ["CONSENSUS_REEXEC"] = "1"
            os.execv(system, [system, os.path.abspath(__file__)] + sys.argv[1:])
        return False


def run(cmd, timeout):
    """Runs a tool; returns "ok", "failed" or "timeout"."""
    try:
        proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
    except subprocess.TimeoutExpired:
        return "timeout"
    return "ok" if proc.returncode == 0 else "failed"


def read_pnm(data):
    """Decodes a binary PPM (P6) or PGM (P5) with maxval 255, as the tools
    here write them, into an HxWx3 array."""
    head = re.match(rb"(P[56])\s+(\d+)\s+(\d+)\s+255\s", data)
    if not head:
        raise ValueError("unsupported PNM")
    w, h, channels = int(head.group(2)), int(head.group(3)), 3 if head.group(1) == b"P6" else 1
    img = np.frombuffer(data, np.uint8, w * h * channels, head.end()).reshape(h, w, channels)
    return img if channels == 3 else np.repeat(img, 3, axis=2)


def render(cmd, out, timeout, decode_jpeg=False):
    """Runs a renderer that writes `out`; returns (image or None, status)."""
    status = run(cmd, timeout)
    if status == "ok" and not os.path.exists(out):
        status = "failed"
    if status != "ok":
        return None, status
    try:
        if decode_jpeg:
            data = subprocess.run(["djpeg", out], capture_output=True, timeout=timeout, check=True).stdout
        else:
            with open(out, "rb") as fh:
                data = fh.read()
        return read_pnm(data), "ok"
    except (ValueError, IndexError, subprocess.SubprocessError):
        return None, "unreadable"


def closest(a, b):
    """Per pixel of a: the smallest mean-over-RGB difference to the 3x3
    neighbourhood of the same place in b. Only pixels that differ from the
    pixel right opposite need the neighbourhood, which keeps mostly-equal
    pages cheap."""
    a16, b16 = a.astype(np.int16), b.astype(np.int16)
    best = np.abs(a16 - b16).sum(axis=2)
    ys, xs = np.nonzero(best)
    if len(ys):
        pad = np.pad(b16, ((1, 1), (1, 1), (0, 0)), mode="edge")
        av, near = a16[ys, xs], best[ys, xs]
        for dy in range(3):
            for dx in range(3):
                near = np.minimum(near, np.abs(av - pad[ys + dy, xs + dx]).sum(axis=1))
        best[ys, xs] = near
    return best / 3.0


def difference(a, b):
    """Returns (mean difference, share of bad tiles, per-pixel map) or None
    when the sizes differ by more than 1 px."""
    if abs(a.shape[0] - b.shape[0]) > 1 or abs(a.shape[1] - b.shape[1]) > 1:
        return None
    h, w = min(a.shape[0], b.shape[0]), min(a.shape[1], b.shape[1])
    if h == 0 or w == 0:
        return 0.0, 0.0, np.zeros((h, w))
    a, b = a[:h, :w], b[:h, :w]
    ab, ba = closest(a, b), closest(b, a)
    worst = np.maximum(ab, ba)
    # Mean of each TILE x TILE tile; tiles at the right and bottom edges may be smaller.
    rows, cols = np.arange(0, h, TILE), np.arange(0, w, TILE)
    sums = np.add.reduceat(np.add.reduceat(worst, rows, axis=0), cols, axis=1)
    tiles = sums / np.outer(np.diff(np.append(rows, h)), np.diff(np.append(cols, w)))
    return max(ab.mean(), ba.mean()), float((tiles > TILE_LEVEL).mean()), worst


def matches(diff):
    return diff is not None and diff[0] <= MEAN_LIMIT and diff[1] <= TILE_SHARE


def write_png(path, img):
    """Writes an HxWx3 or HxW uint8 array as a PNG (for --keep)."""
    h, w = img.shape[:2]
    raw = np.concatenate([np.zeros((h, 1), np.uint8), img.reshape(h, -1)], axis=1).tobytes()

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))
    head = struct.pack(">IIBBBBB", w, h, 8, 2 if img.ndim == 3 else 0, 0, 0, 0)
    with open(path, "wb") as fh:
        fh.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 6))
                 + chunk(b"IEND", b""))


def page_count(pdf, timeout):
    for cmd in (["pdfinfo", pdf], ["mutool", "show", pdf, "trailer/Root/Pages/Count"]):
        try:
            out = subprocess.run(cmd, capture_output=True, timeout=timeout).stdout.decode("latin-1")
        except subprocess.TimeoutExpired:
            continue
        for line in out.splitlines():
            word = line.split(":")[-1].strip()
            if (line.startswith("Pages:") or cmd[0] == "mutool") and word.isdigit():
                return int(word)
    return 0


def image_count(pdf, page, timeout):
    """How many images (inline ones included) pdfimages lists on the page;
    "" when it cannot tell."""
    try:
        out = subprocess.run(["pdfimages", "-list", "-f", page, "-l", page, pdf], capture_output=True,
                             timeout=timeout).stdout.decode("latin-1")
    except subprocess.TimeoutExpired:
        return ""
    return max(0, len(out.splitlines()) - 2)


def check_page(args, name, page):
    """Renders one page three ways; returns a CSV row (dict). An unexpected
    error is recorded in the row rather than ending the run."""
    row = {"file": name, "page": page, "status": "", "size": "", "refs_diff": "", "refs_tiles": "",
           "ours_size": "", "ours_diff": "", "ours_tiles": "", "images": ""}
    try:
        compare_page(args, row)
    except Exception as exc:  # noqa: BLE001 - one bad page must not stop the yardstick
        row["status"] = "%s-error:%s" % ("ours" if row["status"] == "agreed" else "refs", type(exc).__name__)
    return row


def compare_page(args, row):
    """Fills in a row: the references first, ours only where they agree."""
    name, p = row["file"], str(row["page"])
    pdf = os.path.join(args.corpus, name)
    with tempfile.TemporaryDirectory(prefix="quarvel-consensus-") as tmp:
        mu, mu_st = render(["mutool", "draw", "-q", "-r", DPI, "-c", "rgb", "-o", os.path.join(tmp, "mu.ppm"), pdf, p],
                           os.path.join(tmp, "mu.ppm"), args.timeout)
        pp, pp_st = render(["pdftoppm", "-r", DPI, "-cropbox", "-f", p, "-l", p, "-singlefile", pdf,
                            os.path.join(tmp, "pp")], os.path.join(tmp, "pp.ppm"), args.timeout)
        if mu is None or pp is None:
            row["status"] = "refs-failed(mutool:%s,pdftoppm:%s)" % (mu_st, pp_st)
            return
        refs = difference(mu, pp)
        row["size"] = "%dx%d" % (mu.shape[1], mu.shape[0])
        if refs is not None:
            row["refs_diff"], row["refs_tiles"] = round(refs[0], 3), round(refs[1], 5)
        if not matches(refs):
            row["status"] = "refs-disagree" if refs else "refs-size"
            return
        row["status"] = "agreed"
        row["images"] = image_count(pdf, p, args.timeout)
        jpg = os.path.join(tmp, "ours.jpg")
        ours, st = render([args.host, "convert", pdf, jpg, p + " 100"], jpg, args.timeout, decode_jpeg=True)
        if ours is None:
            row["status"] = "ours-" + st
            return
        row["ours_size"] = "%dx%d" % (ours.shape[1], ours.shape[0])
        diffs = [d for d in (difference(ours, mu), difference(ours, pp)) if d is not None]
        best = min(diffs, key=lambda d: (not matches(d), d[0])) if diffs else None
        if best is None:
            row["status"] = "size"
        else:
            row["ours_diff"], row["ours_tiles"] = round(best[0], 3), round(best[1], 5)
            row["status"] = "match" if matches(best) else "mismatch"
        if args.keep and row["status"] != "match":
            stem = os.path.join(args.keep, "%s-p%d-" % (name[:-4], row["page"]))
            shutil.copy(jpg, stem + "ours.jpg")
            write_png(stem + "mutool.png", mu)
            write_png(stem + "pdftoppm.png", pp)
            if best is not None:
                write_png(stem + "diff.png", (255 - np.clip(best[2] * 2, 0, 255)).astype(np.uint8))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"), help="folder holding quarvel")
    ap.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus", "pdfjs"))
    ap.add_argument("--pages", type=int, default=3, help="first N pages of each file (default 3)")
    ap.add_argument("--only", default="", help="only files whose name contains SUBSTR")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--timeout", type=float, default=60, help="seconds per tool per page")
    ap.add_argument("--csv", help="write per-page rows to FILE")
    ap.add_argument("--keep", help="keep the images of mismatching pages in DIR")
    args = ap.parse_args()
    args.corpus = os.path.normpath(args.corpus)
    if not os.path.isdir(args.corpus):
        print("corpus folder %s is missing: skipped" % args.corpus, file=sys.stderr)
        return 77
    missing = [t for t in ("mutool", "pdftoppm", "pdfinfo", "djpeg") if not shutil.which(t)]
    if not load_numpy():
        missing.append("numpy")
    if missing:
        print("consensus.py needs %s: apt-get install mupdf-tools poppler-utils libjpeg-turbo-progs python3-numpy"
              % ", ".join(missing), file=sys.stderr)
        return 1
    args.host = os.path.abspath(os.path.join(args.bin, "quarvel"))
    if not os.access(args.host, os.X_OK):
        print("no quarvel host at %s (use --bin)" % args.host, file=sys.stderr)
        return 1
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)

    # manifest.json (in the corpus folder or beside it) names the files that need a password.
    manifest = {}
    for path in (os.path.join(args.corpus, "manifest.json"), os.path.join(args.corpus, "..", "manifest.json")):
        if not manifest and os.path.exists(path):
            with open(path, encoding="utf-8") as fh:
                manifest = json.load(fh)
    names = sorted(n for n in os.listdir(args.corpus) if n.lower().endswith(".pdf") and args.only in n
                   and "password" not in manifest.get(n, {}))
    start = time.time()
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        counts = pool.map(lambda n: page_count(os.path.join(args.corpus, n), args.timeout), names)
        tasks = [(n, p) for n, c in zip(names, counts) for p in range(1, min(c, args.pages) + 1)]
        rows = []
        for row in pool.map(lambda t: check_page(args, *t), tasks):
            rows.append(row)
            refs, ours = ("-" if v == "" else "%.2f" % v for v in (row["refs_diff"], row["ours_diff"]))
            print("%s p%d: refs %s ours %s %s%s" % (row["file"], row["page"], refs, ours, row["status"],
                                                   " (images)" if row["images"] else ""), flush=True)
    if args.csv:
        with open(args.csv, "w", newline="") as fh:
            writer = csv.DictWriter(fh, fieldnames=list(rows[0]) if rows else ["file"])
            writer.writeheader()
            writer.writerows(rows)

    agreed = [r for r in rows if not r["status"].startswith("refs-")]
    matched = [r for r in agreed if r["status"] == "match"]
    measured = [r["ours_diff"] for r in agreed if r["ours_diff"] != ""]
    failed = sum(r["status"].startswith("ours-") for r in agreed)
    sized = sum(r["status"] == "size" for r in agreed)
    print("%d files, %.0f s; of the consensus pages ours failed on %d and drew %d at another size"
          % (len(names), time.time() - start, failed, sized))
    print("consensus: %d pages agreed of %d; ours matches %d (%.1f%%); mean difference %.1f"
          % (len(agreed), len(rows), len(matched), 100.0 * len(matched) / max(1, len(agreed)),
             sum(measured) / max(1, len(measured))))
    plain = [r for r in agreed if r["images"] == 0]
    plain_matched = [r for r in plain if r["status"] == "match"]
    print("without images: %d consensus pages; ours matches %d (%.1f%%)"
          % (len(plain), len(plain_matched), 100.0 * len(plain_matched) / max(1, len(plain))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
