#!/usr/bin/env python3
"""Converts every PDF of a folder with the quarvel host and prints one line
per written page: the SHA-256 of the JPEG file, the PDF's name and the page
file's name. Two runs, before and after a change that must not alter
rendering, are compared with `diff`:

    python3 scripts/render_hashes.py --bin build/bin > before.txt
    ... change, rebuild ...
    python3 scripts/render_hashes.py --bin build/bin > after.txt
    diff before.txt after.txt && echo identical

A file that fails to convert is listed with its exit status instead, so a
change in which files convert shows up as well. Exit status 77 when the
corpus folder is missing.
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CORPUS = os.path.normpath(os.path.join(HERE, "..", "..", "shared", "corpus", "pdfjs"))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(HERE, "..", "build", "bin"))
    ap.add_argument("--corpus", default=DEFAULT_CORPUS)
    ap.add_argument("--timeout", type=float, default=120)
    args = ap.parse_args()
    if not os.path.isdir(args.corpus):
        print("corpus folder %s is missing: skipped" % args.corpus, file=sys.stderr)
        return 77
    host = os.path.join(args.bin, "quarvel")
    pdfs = sorted(f for f in os.listdir(args.corpus) if f.lower().endswith(".pdf"))
    pages = 0
    for name in pdfs:
        out = tempfile.mkdtemp(prefix="quarvel-hash-")
        try:
            try:
                proc = subprocess.run([host, "convert", os.path.join(args.corpus, name), os.path.join(out, "p.jpg")],
                                      capture_output=True, timeout=args.timeout)
                status = proc.returncode
            except subprocess.TimeoutExpired:
                status = "timeout"
            if status != 0:
                print("exit:%s %s" % (status, name))
            for f in sorted(os.listdir(out), key=lambda s: (len(s), s)):
                with open(os.path.join(out, f), "rb") as fh:
                    print("%s %s %s" % (hashlib.sha256(fh.read()).hexdigest(), name, f))
                pages += 1
        finally:
            shutil.rmtree(out, ignore_errors=True)
    print("%d files, %d pages" % (len(pdfs), pages), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
