#!/usr/bin/env python3
"""Fills the forms of a set of PDFs with `quarvel fill` and checks, with other
readers, that what was filled is what they show.

For every file with text or choice fields (and no NeedAppearances, whose
appearances viewers rebuild themselves) each such field gets a value of its
own: a short token for text fields, the last option for choice fields. Then:
  - pdftotext of the filled file must print each value (or the option's
    display text) of a field that has a visible widget on a page;
  - pdftoppm and mutool pictures of the filled file must differ from those of
    the unfilled one on the pages that hold those widgets;
  - qpdf --check must pass on the filled file whenever it passes on the
    unfilled one.

usage: form_fill_check.py --bin BUILD/bin [--corpus DIR] [--keep DIR] [FILE...]
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, timeout=120, **kw)


def qpdf_form(path):
    r = run(["qpdf", "--json", "--json-key=acroform", "--json-key=pages", path])
    if r.returncode not in (0, 3):
        return None
    try:
        return json.loads(r.stdout)
    except ValueError:
        return None


def pictures(tool, path, out, dpi=36):
    os.makedirs(out, exist_ok=True)
    if tool == "pdftoppm":
        run(["pdftoppm", "-r", str(dpi), "-gray", path, os.path.join(out, "p")])
    else:
        run(["mutool", "draw", "-q", "-r", str(dpi), "-c", "gray", "-o",
             os.path.join(out, "p-%d.pgm"), path])
    pages = {}
    for name in os.listdir(out):
        m = re.search(r"-0*(\d+)\.p[gp]m$", name)
        if m:
            with open(os.path.join(out, name), "rb") as f:
                pages[int(m.group(1))] = f.read()
    return pages


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--corpus", default=os.path.join(os.path.dirname(__file__), "../../shared/corpus/pdfjs"))
    ap.add_argument("--keep")
    ap.add_argument("files", nargs="*")
    args = ap.parse_args()
    quarvel = os.path.join(args.bin, "quarvel")
    files = args.files or sorted(
        os.path.join(args.corpus, f) for f in os.listdir(args.corpus) if f.endswith(".pdf"))
    work = args.keep or tempfile.mkdtemp(prefix="formfill")
    os.makedirs(work, exist_ok=True)
    totals = dict(files=0, fields=0, shown=0, qpdf_ok=0, qpdf_regressed=0, pages=0,
                  poppler_changed=0, mupdf_changed=0, need_appearances=0)
    misses = []
    for path in files:
        info = qpdf_form(path)
        if info is None or not info.get("acroform", {}).get("hasacroform"):
            continue
        form = info["acroform"]
        if form.get("needappearances"):
            totals["need_appearances"] += 1
            continue
        # One value per full name; each field's visible widgets and pages.
        wanted = {}
        for field in form.get("fields", []):
            name = field.get("fullname", "")
            kind = field.get("fieldtype")
            if not name or "=" in name or kind not in ("/Tx", "/Ch") or name in wanted:
                continue
            flags = field.get("fieldflags", 0)
            if kind == "/Tx":
                if flags & (1 << 13) or flags & (1 << 20):  # password, file select
                    continue
                token = "Qv%d" % (len(wanted) + 1)
                wanted[name] = dict(value=token, shown=token, pages=set())
            else:
                choices = field.get("choices") or []
                if not choices:
                    continue
                choice = choices[-1]
                wanted[name] = dict(value=choice[2:] if choice.startswith("u:") else choice,
                                    shown=None, pages=set())
        for field in form.get("fields", []):
            name = field.get("fullname", "")
            hidden = field.get("annotation", {}).get("annotationflags", 0) & (2 | 32)  # hidden, no view
            if name in wanted and field.get("pageposfrom1") and not hidden:
                wanted[name]["pages"].add(field["pageposfrom1"])
        if not wanted:
            continue
        base = os.path.basename(path)
        out = os.path.join(work, base)
        cmd = [quarvel, "fill", path, out] + ["%s=%s" % (n, w["value"]) for n, w in wanted.items()]
        r = run(cmd)
        if r.returncode != 0 or not os.path.exists(out):
            misses.append("%s: fill failed: %s" % (base, r.stderr.decode(errors="replace").strip()))
            continue
        totals["files"] += 1
        text = run(["pdftotext", "-layout", out, "-"]).stdout.decode(errors="replace")
        squeezed = re.sub(r"\s+", "", text)
        for name, w in wanted.items():
            if not w["pages"]:
                continue
            totals["fields"] += 1
            token = w["shown"] or w["value"]
            if token in text or re.sub(r"\s+", "", token) in squeezed:
                totals["shown"] += 1
            else:
                misses.append("%s: %r=%r not in pdftotext" % (base, name, w["value"]))
        before_ok = run(["qpdf", "--check", path]).returncode in (0, 3)
        after_ok = run(["qpdf", "--check", out]).returncode in (0, 3)
        totals["qpdf_ok"] += after_ok
        if before_ok and not after_ok:
            totals["qpdf_regressed"] += 1
            misses.append("%s: qpdf --check fails after filling" % base)
        pages = set().union(*(w["pages"] for w in wanted.values()))
        for tool in ("pdftoppm", "mupdf"):
            a = pictures("pdftoppm" if tool == "pdftoppm" else "mutool", path, out + ".%s.before" % tool)
            b = pictures("pdftoppm" if tool == "pdftoppm" else "mutool", out, out + ".%s.after" % tool)
            for page in pages:
                changed = a.get(page) != b.get(page)
                if tool == "pdftoppm":
                    totals["pages"] += 1
                totals["%s_changed" % ("poppler" if tool == "pdftoppm" else tool)] += changed
                if not changed:
                    misses.append("%s: page %d looks the same in %s" % (base, page, tool))
    for line in misses:
        print(line)
    print(json.dumps(totals, indent=1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
