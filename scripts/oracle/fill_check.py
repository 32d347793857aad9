#!/usr/bin/env python3
"""Fills corpus forms with `quarvel fill` and checks the result with qpdf
and pdfinfo: every text field, one check box (to its on-state), one radio
group and one choice field are set; the saved file must pass qpdf --check,
show the new values and appearance states, name "Orvanta" as Creator and
Producer, carry a fresh ModDate and keep its page count.

usage: fill_check.py QUARVEL FOLDER [--limit N] [--verbose]
"""
import json
import os
import subprocess
import sys
import tempfile


def run(cmd, timeout=120):
    return subprocess.run(cmd, capture_output=True, timeout=timeout)


def acroform(path):
    out = run(["qpdf", "--json=2", "--json-key=acroform", path])
    if out.returncode not in (0, 3):
        return None
    try:
        form = json.loads(out.stdout).get("acroform", {})
    except ValueError:
        return None
    return form if form.get("hasacroform") else None


def on_states(path, ref):
    num = ref.split()[0]
    out = run(["qpdf", "--json=2", "--json-key=objects", "--json-object=" + num, path])
    try:
        objs = json.loads(out.stdout)["qpdf"][1]
    except (ValueError, KeyError, IndexError):
        return []
    value = objs.get("obj:%s" % ref, {}).get("value", {})
    ap = value.get("/AP", {})
    n = ap.get("/N", {}) if isinstance(ap, dict) else {}
    if isinstance(n, str):  # a reference to the appearance dictionary
        return []
    return [k[1:] for k in n if k != "/Off"]


def pdfinfo(path):
    out = run(["pdfinfo", path])
    info = {}
    for line in out.stdout.decode("utf-8", "replace").splitlines():
        if ":" in line:
            k, v = line.split(":", 1)
            info[k.strip()] = v.strip()
    return info


def plan(path, form):
    """NAME=VALUE assignments and the values qpdf should show afterwards."""
    sets, expect = [], {}
    seen = set()
    box = radio = choice = False
    for i, f in enumerate(form.get("fields", [])):
        name = f.get("fullname", "")
        if not name or name in seen or "=" in name or f.get("fieldflags", 0) & 1:
            continue
        seen.add(name)
        if f.get("istext"):
            value = "Quarvel %d" % i
            sets.append((name, value))
            expect[name] = "u:" + value
        elif f.get("ischeckbox") and not box:
            states = on_states(path, f["annotation"]["object"])
            if states:
                box = True
                sets.append((name, states[0]))
                expect[name] = "/" + states[0]
        elif f.get("isradiobutton") and not radio:
            states = on_states(path, f["annotation"]["object"])
            if states:
                radio = True
                sets.append((name, states[0]))
                expect[name] = "/" + states[0]
        elif f.get("ischoice") and not choice and f.get("choices"):
            choice = True
            sets.append((name, f["choices"][-1]))
            expect[name] = "u:" + f["choices"][-1]
    return sets, expect


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    quarvel, folder = args[0], args[1]
    limit = int(sys.argv[sys.argv.index("--limit") + 1]) if "--limit" in sys.argv else 1000
    verbose = "--verbose" in sys.argv
    tried = passed = 0
    work = tempfile.mkdtemp(prefix="quarvel-fill-")
    for name in sorted(os.listdir(folder)):
        if tried >= limit:
            break
        path = os.path.join(folder, name)
        if not name.lower().endswith(".pdf"):
            continue
        form = acroform(path)
        if not form:
            continue
        sets, expect = plan(path, form)
        if not sets:
            continue
        tried += 1
        out = os.path.join(work, name)
        before = pdfinfo(path)
        r = run([quarvel, "fill", path, out] + ["%s=%s" % kv for kv in sets])
        problems = []
        if not os.path.exists(out):
            problems.append("no file written: " + r.stderr.decode("utf-8", "replace").strip())
        else:
            check = run(["qpdf", "--check", out])
            if check.returncode != 0:
                problems.append("qpdf --check: " + check.stdout.decode("utf-8", "replace").strip().splitlines()[-1])
            after = acroform(out) or {}
            got = {}
            for f in after.get("fields", []):
                got.setdefault(f.get("fullname"), []).append(f)
            for field, want in expect.items():
                values = [f.get("value") for f in got.get(field, [])]
                if want not in values:
                    problems.append("%s: want %r, qpdf shows %r" % (field, want, values))
                elif want.startswith("/"):
                    states = [f["annotation"].get("appearancestate") for f in got[field]]
                    if want not in states:
                        problems.append("%s: appearance states %r" % (field, states))
            info = pdfinfo(out)
            if info.get("Creator") != "Orvanta" or info.get("Producer") != "Orvanta":
                problems.append("Creator/Producer %r/%r" % (info.get("Creator"), info.get("Producer")))
            if not info.get("ModDate") or info.get("ModDate") == before.get("ModDate"):
                problems.append("ModDate not fresh: %r" % info.get("ModDate"))
            if info.get("Pages") != before.get("Pages"):
                problems.append("pages %r -> %r" % (before.get("Pages"), info.get("Pages")))
        if problems:
            print("FAIL %s (%d fields set)" % (name, len(sets)))
            for p in problems[: (100 if verbose else 5)]:
                print("   ", p)
        else:
            passed += 1
            if verbose:
                print("ok   %s (%d fields set)" % (name, len(sets)))
    print("filled forms passing: %d / %d" % (passed, tried))
    return 0


if __name__ == "__main__":
    sys.exit(main())
