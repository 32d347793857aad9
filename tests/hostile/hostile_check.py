#!/usr/bin/env python3
"""Makes small PDF files whose content costs a renderer without limits
gigabytes and minutes, converts each with quarvel and reports the time and
peak memory. Exits 1 when one takes 5 s or more, or 300 MB or more.

    hostile_check.py [--bin BUILD/bin] [--keep DIR]

The files:
  long-path     one path of 10^7 segments ("1 1 l") stroked once
  stacked-clips 3 x 10^6 "q 10 10 100 100 re W n" without Q
  stacked-flate three Flate layers that expand to 5 GiB
"""
import argparse
import os
import subprocess
import sys
import tempfile
import zlib

SECONDS = 5.0
MEGABYTES = 300


def pdf_file(content, filters):
    """A one-page file whose content stream holds content (already encoded)."""
    objects = [
        b"<</Type /Catalog /Pages 2 0 R>>",
        b"<</Type /Pages /Count 1 /Kids [3 0 R]>>",
        b"<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R>>",
        b"<</Length %d /Filter %s>>\nstream\n" % (len(content), filters) + content + b"\nendstream",
    ]
    out = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    table = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<</Size %d /Root 1 0 R>>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, table)
    return out


def deflate_repeated(unit, count):
    """unit repeated count times, compressed without building it whole."""
    compressor = zlib.compressobj(9)
    per_block = max(1, (1 << 20) // len(unit))
    block = unit * per_block
    parts = []
    left = count
    while left > 0:
        n = min(left, per_block)
        parts.append(compressor.compress(block if n == per_block else unit * n))
        left -= n
    parts.append(compressor.flush())
    return b"".join(parts)


def make_files(folder):
    files = {}
    files["long-path"] = pdf_file(
        zlib.compress(b"0 0 m\n" + b"1 1 l\n" * 10**7 + b"S\n", 9), b"/FlateDecode")
    files["stacked-clips"] = pdf_file(
        zlib.compress(b"q 10 10 100 100 re W n\n" * (3 * 10**6), 9), b"/FlateDecode")
    inner = deflate_repeated(b"\0", 5 << 30)
    files["stacked-flate"] = pdf_file(zlib.compress(zlib.compress(inner, 9), 9),
                                      b"[/FlateDecode /FlateDecode /FlateDecode]")
    paths = {}
    for name, data in files.items():
        path = os.path.join(folder, name + ".pdf")
        with open(path, "wb") as f:
            f.write(data)
        paths[name] = path
    return paths


def measure(quarvel, source, folder):
    """Seconds and peak resident megabytes of one conversion."""
    out = os.path.join(folder, os.path.basename(source) + ".jpg")
    result = subprocess.run(["/usr/bin/time", "-f", "%e %M", quarvel, "convert", "--quiet", source, out],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    seconds, kilobytes = result.stderr.strip().splitlines()[-1].split()
    return float(seconds), int(kilobytes) / 1024, result.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default=os.path.join(os.path.dirname(__file__), "..", "..", "build", "bin"))
    parser.add_argument("--keep", help="write the files here and keep them")
    args = parser.parse_args()
    quarvel = os.path.join(args.bin, "quarvel")
    if not os.path.exists("/usr/bin/time"):
        sys.exit("needs /usr/bin/time (Debian package time)")
    folder = args.keep or tempfile.mkdtemp(prefix="quarvel_hostile_")
    os.makedirs(folder, exist_ok=True)
    failed = False
    print("%-14s %9s %8s %8s" % ("file", "bytes", "seconds", "peak MB"))
    for name, path in make_files(folder).items():
        seconds, megabytes, code = measure(quarvel, path, folder)
        bad = seconds >= SECONDS or megabytes >= MEGABYTES
        failed |= bad
        print("%-14s %9d %8.2f %8.0f%s" % (name, os.path.getsize(path), seconds, megabytes,
                                            "  TOO COSTLY" if bad else ""))
    if not args.keep:
        subprocess.run(["rm", "-rf", folder])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
