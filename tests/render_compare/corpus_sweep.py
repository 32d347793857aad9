#!/usr/bin/env python3
"""Converts every PDF of a folder with the quarvel host and reports, per
file and in total, the pages written, the time taken, and every crash,
sanitizer report and timeout. Meant to be run against the normal and the
sanitizer build:

    python3 tests/render_compare/corpus_sweep.py --bin build/bin
    python3 tests/render_compare/corpus_sweep.py --bin build-asan/bin --csv asan.csv

Exit status: 0 when no file crashed, timed out or drew a sanitizer report,
1 otherwise, 77 when the corpus folder is missing.
"""
import argparse
import csv
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CORPUS = os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "corpus", "pdfjs"))
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "AddressSanitizer:DEADLYSIGNAL")
LEAK_MARK = "ERROR: LeakSanitizer"


def classify(returncode, stderr, timed_out):
    if timed_out:
        return "timeout"
    if any(mark in stderr for mark in SANITIZER_MARKS):
        return "sanitizer"
    if LEAK_MARK in stderr:
        return "leak"
    if returncode < 0:
        return "crash:" + signal.Signals(-returncode).name
    if returncode > 128:  # a signal reported through a shell or the sanitizer runtime
        return "crash:%d" % returncode
    return {0: "ok", 1: "failed", 2: "usage"}.get(returncode, "exit:%d" % returncode)


def sweep_one(host, pdf, timeout, env):
    out_dir = tempfile.mkdtemp(prefix="quarvel-sweep-")
    try:
        dest = os.path.join(out_dir, "page.jpg")
        start = time.monotonic()
        timed_out = False
        try:
            proc = subprocess.run([host, "convert", pdf, dest], capture_output=True, text=True,
                                  errors="replace", timeout=timeout, env=env)
            returncode, stderr = proc.returncode, proc.stderr
        except subprocess.TimeoutExpired as e:
            timed_out = True
            returncode = -1
            stderr = e.stderr.decode("utf-8", "replace") if isinstance(e.stderr, bytes) else (e.stderr or "")
        seconds = time.monotonic() - start
        files = [f for f in os.listdir(out_dir) if f.endswith(".jpg")]
        empty = sum(1 for f in files if os.path.getsize(os.path.join(out_dir, f)) == 0)
        return {
            "file": os.path.basename(pdf),
            "status": classify(returncode, stderr, timed_out),
            "pages": len(files),
            "empty": empty,
            "seconds": round(seconds, 3),
            "message": " | ".join(line for line in stderr.strip().splitlines()[-3:])[:300],
        }
    finally:
        shutil.rmtree(out_dir, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(HERE, "..", "..", "build", "bin"),
                    help="folder holding quarvel and QuarvelM.32.so")
    ap.add_argument("--corpus", default=DEFAULT_CORPUS)
    ap.add_argument("--timeout", type=float, default=60)
    ap.add_argument("--csv", help="write one row per file here")
    ap.add_argument("--only", help="only files whose name contains this text")
    ap.add_argument("--leaks", action="store_true",
                    help="keep leak checking on (off by default: the host unloads the server before it "
                         "exits, and the server's process-wide state then reads as leaked)")
    args = ap.parse_args()

    host = os.path.join(args.bin, "quarvel")
    if not os.path.isdir(args.corpus):
        print("corpus folder %s is missing: skipped" % args.corpus, file=sys.stderr)
        return 77
    if not os.access(host, os.X_OK):
        print("no quarvel host at %s" % host, file=sys.stderr)
        return 2
    env = dict(os.environ)
    # A sanitizer report ends the process with a recognisable status.
    env.setdefault("ASAN_OPTIONS", "detect_leaks=%d:abort_on_error=0:exitcode=134" % (1 if args.leaks else 0))
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1:exitcode=134")

    pdfs = sorted(os.path.join(args.corpus, f) for f in os.listdir(args.corpus) if f.lower().endswith(".pdf"))
    if args.only:
        pdfs = [p for p in pdfs if args.only in os.path.basename(p)]
    rows = []
    began = time.monotonic()
    for i, pdf in enumerate(pdfs, 1):
        row = sweep_one(host, pdf, args.timeout, env)
        rows.append(row)
        bad = row["status"] not in ("ok", "failed")
        print("%4d/%d %-10s %4d pages %7.2fs %s%s" % (i, len(pdfs), row["status"], row["pages"], row["seconds"],
                                                    row["file"], ("  " + row["message"]) if bad else ""),
              flush=True)
    total = time.monotonic() - began

    if args.csv:
        with open(args.csv, "w", newline="") as f:
            w = csv.DictWriter(f, fieldnames=list(rows[0].keys()) if rows else ["file"])
            w.writeheader()
            w.writerows(rows)

    by_status = {}
    for r in rows:
        by_status.setdefault(r["status"].split(":")[0], []).append(r)
    print("\nfiles %d, pages written %d (empty files %d), total %.1fs, slowest %s" % (
        len(rows), sum(r["pages"] for r in rows), sum(r["empty"] for r in rows), total,
        max(rows, key=lambda r: r["seconds"])["file"] if rows else "-"))
    for status in sorted(by_status):
        print("  %-10s %d" % (status, len(by_status[status])))
    worst = [r for r in rows if r["status"].split(":")[0] in ("crash", "sanitizer", "timeout", "leak")]
    for r in worst:
        print("  %s: %s  %s" % (r["status"], r["file"], r["message"]))
    return 1 if worst else 0


if __name__ == "__main__":
    sys.exit(main())
