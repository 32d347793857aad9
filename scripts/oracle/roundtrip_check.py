#!/usr/bin/env python3
"""Round trip of every corpus file that `qpdf --check` accepts: quarvel loads
it and saves it; the saved file must pass qpdf --check, have the page count
pdfinfo gives for the input, keep the input's Info entries (ModDate,
Creator and Producer aside) and, for an encrypted input, stay encrypted and
open with the empty password.

usage: roundtrip_check.py QUARVEL FOLDER [--verbose]
"""
import os
import subprocess
import sys
import tempfile

KEPT = ("Title", "Subject", "Keywords", "Author", "CreationDate")


def run(cmd, timeout=180):
    try:
        return subprocess.run(cmd, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None


def pdfinfo(path):
    out = run(["pdfinfo", path])
    info = {}
    if out is None:
        return info
    for line in out.stdout.decode("utf-8", "replace").splitlines():
        if ":" in line:
            k, v = line.split(":", 1)
            info[k.strip()] = v.strip()
    return info


def main():
    quarvel, folder = sys.argv[1], sys.argv[2]
    verbose = "--verbose" in sys.argv
    work = tempfile.mkdtemp(prefix="quarvel-rt-")
    tried = passed = 0
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not name.lower().endswith(".pdf"):
            continue
        check = run(["qpdf", "--check", path])
        if check is None or check.returncode != 0:
            continue
        tried += 1
        out = os.path.join(work, "out.pdf")
        if os.path.exists(out):
            os.remove(out)
        r = run([quarvel, "call", "LoadFromFile", path, "--", "SaveToFile", out, "--", "ErrorMessage"])
        problems = []
        message = r.stdout.decode("utf-8", "replace").strip() if r else "timeout"
        before = pdfinfo(path)
        if not os.path.exists(out):
            problems.append("not saved: " + message)
        else:
            c = run(["qpdf", "--check", out])
            if c is None or c.returncode != 0:
                tail = c.stdout.decode("utf-8", "replace").strip().splitlines()[-1:] if c else ["timeout"]
                problems.append("qpdf --check: %s" % tail)
            after = pdfinfo(out)
            if after.get("Pages") != before.get("Pages"):
                problems.append("pages %r -> %r" % (before.get("Pages"), after.get("Pages")))
            for k in KEPT:
                if before.get(k) != after.get(k):
                    problems.append("%s %r -> %r" % (k, before.get(k), after.get(k)))
            if before.get("Encrypted", "no").startswith("yes"):
                if not after.get("Encrypted", "no").startswith("yes"):
                    problems.append("no longer encrypted")
                o = run(["qpdf", "--password=", "--check", out])
                if o is None or o.returncode != 0:
                    problems.append("does not open with the empty password")
        if problems:
            print("FAIL %s: %s" % (name, "; ".join(problems)[:400]))
        else:
            passed += 1
            if verbose:
                print("ok   %s" % name)
    print("round trips passing: %d / %d" % (passed, tried))


if __name__ == "__main__":
    main()
