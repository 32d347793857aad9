#!/usr/bin/env python3
"""Compares `quarvel fields --json` with qpdf's view of a form.

For every PDF given (or every file of a folder), qpdf lists the terminal
fields with their full names and values; quarvel lists every field, parents
included. A terminal field agrees when quarvel has a field of the same title
whose value matches qpdf's (names without their slash, text strings decoded).

usage: fields_vs_qpdf.py QUARVEL FILE_OR_FOLDER... [--verbose]
"""
import json
import os
import subprocess
import sys


def qpdf_fields(path):
    try:
        out = subprocess.run(["qpdf", "--json=2", "--json-key=acroform", path],
                             capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        return None
    if out.returncode not in (0, 3):
        return None
    try:
        data = json.loads(out.stdout)
    except ValueError:
        return None
    form = data.get("acroform", {})
    if not form.get("hasacroform"):
        return {}
    fields = {}
    for f in form.get("fields", []):
        fields.setdefault(f.get("fullname", ""), f)
    return fields


def normalise(value):
    """qpdf's JSON value as the text our GetFormFieldValue gives."""
    if value is None:
        return ""
    if isinstance(value, list):
        # The component joins the selected items of a multi-select list by CR.
        return "\r".join(normalise(v) for v in value)
    if isinstance(value, (int, float)):
        return str(value)
    if not isinstance(value, str):
        return str(value)
    if value.startswith("u:"):
        return value[2:]
    if value.startswith("b:"):
        raw = bytes.fromhex(value[2:])
        if raw.startswith(b"\xfe\xff"):
            return raw[2:].decode("utf-16-be", "replace")
        return raw.decode("latin-1")
    if value.startswith("/"):
        return value[1:]
    return value


def quarvel_fields(quarvel, path):
    try:
        out = subprocess.run([quarvel, "fields", path, "--json"], capture_output=True, timeout=120)
    except subprocess.TimeoutExpired:
        return None
    if out.returncode != 0:
        return None
    try:
        return json.loads(out.stdout)
    except ValueError:
        return None


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    verbose = "--verbose" in sys.argv
    quarvel, targets = args[0], args[1:]
    files = []
    for t in targets:
        if os.path.isdir(t):
            files += sorted(os.path.join(t, n) for n in os.listdir(t) if n.lower().endswith(".pdf"))
        else:
            files.append(t)
    agreed = total = forms = 0
    problems = []
    for path in files:
        theirs = qpdf_fields(path)
        if not theirs:
            continue
        forms += 1
        ours = quarvel_fields(quarvel, path)
        if ours is None:
            problems.append((path, "*", "quarvel could not read the form"))
            total += len(theirs)
            continue
        by_title = {}
        for f in ours:
            by_title.setdefault(f["title"], []).append(f)
        for name, f in theirs.items():
            total += 1
            want = normalise(f.get("value"))
            # An unset check box or radio group reads "Off" here.
            if want == "" and (f.get("ischeckbox") or f.get("isradiobutton")):
                want = "Off"
            got = [o["value"] for o in by_title.get(name, [])]
            if want in got:
                agreed += 1
            else:
                problems.append((path, name, "qpdf %r, quarvel %r" % (want, got)))
    print("forms: %d, terminal fields agreeing: %d / %d" % (forms, agreed, total))
    for p in problems if verbose else problems[:40]:
        print("  %s: %s: %s" % (os.path.basename(p[0]), p[1], p[2]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
