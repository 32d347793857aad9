#!/usr/bin/env python3
"""Writes out the JBIG2 image streams of PDF files, with their globals.

  extract_jbig2_streams.py OUTDIR FILE.pdf...

For every image stream whose only filter is JBIG2Decode, writes its data
(decrypted, still JBIG2-encoded) as OUTDIR/<pdf>-<obj>.jb2 and, when its
DecodeParms name a JBIG2Globals stream, that stream's decoded data as
OUTDIR/<pdf>-<obj>.glob. OUTDIR/manifest.tsv lists one image a line:
name, data file, globals file (empty when there are none). Streams under
other filter chains are skipped. Needs qpdf.
"""
import json
import os
import subprocess
import sys


def qpdf(*args):
    result = subprocess.run(["qpdf", *args], capture_output=True, timeout=120)
    # qpdf exits 3 when it recovered from damage; the output is still usable.
    if result.returncode not in (0, 3):
        raise RuntimeError(result.stderr.decode("utf-8", "replace").strip())
    return result.stdout


def as_list(value):
    return value if isinstance(value, list) else [value]


def object_number(ref):
    # References appear as "12 0 R".
    parts = ref.split() if isinstance(ref, str) else []
    if len(parts) == 3 and parts[2] == "R" and parts[0].isdigit():
        return int(parts[0])
    return None


def resolve(objects, value):
    number = object_number(value)
    if number is None:
        return value
    entry = objects.get("obj:%d 0 R" % number) or {}
    return entry.get("value", value)


def jbig2_streams(pdf):
    """Yields (object number, globals object number or None)."""
    doc = json.loads(qpdf("--json=2", "--json-key=qpdf", pdf))
    objects = doc["qpdf"][1]
    for key, entry in objects.items():
        stream = entry.get("stream") if isinstance(entry, dict) else None
        number = object_number(key[4:]) if key.startswith("obj:") else None
        if not stream or number is None:
            continue
        d = stream.get("dict", {})
        filters = as_list(resolve(objects, d.get("/Filter")))
        if filters != ["/JBIG2Decode"]:
            continue
        parms = as_list(resolve(objects, d.get("/DecodeParms")))
        parms = resolve(objects, parms[0]) if parms else None
        globals_ref = parms.get("/JBIG2Globals") if isinstance(parms, dict) else None
        yield number, object_number(globals_ref)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    lines = []
    for pdf in sys.argv[2:]:
        with open(pdf, "rb") as f:
            if b"JBIG2Decode" not in f.read():
                continue
        stem = os.path.splitext(os.path.basename(pdf))[0]
        try:
            streams = list(jbig2_streams(pdf))
            for number, globals_number in streams:
                name = "%s-%d" % (stem, number)
                data = os.path.join(out, name + ".jb2")
                with open(data, "wb") as f:
                    f.write(qpdf("--show-object=%d" % number, "--raw-stream-data", pdf))
                glob = ""
                if globals_number is not None:
                    glob = os.path.join(out, name + ".glob")
                    with open(glob, "wb") as f:
                        f.write(qpdf("--show-object=%d" % globals_number, "--filtered-stream-data", pdf))
                lines.append("%s\t%s\t%s\n" % (name, data, glob))
        except (RuntimeError, ValueError, KeyError, IndexError, subprocess.TimeoutExpired) as e:
            print("%s: %s" % (pdf, e), file=sys.stderr)
    with open(os.path.join(out, "manifest.tsv"), "w") as f:
        f.writelines(lines)


if __name__ == "__main__":
    main()
