#!/usr/bin/env python3
"""The layer check. Reads layers.txt (which folder may use which) and every
#include line of the project's sources, and

    python3 scripts/layers.py            fails on an include that crosses a
                                         layer the wrong way (exit 1)
    python3 scripts/layers.py --graph    prints the folder dependency graph
                                         as the include lines draw it

A folder is the longest entry of layers.txt that a file's path starts with;
an include "a/b/c.h" belongs to the folder that holds a/b/c.h. Includes of
the folder's own headers are always allowed; system headers are not looked
at. Files outside every listed folder are an error, so a new folder has to
be given its place in the table.
"""
import argparse
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".c")
SKIP_DIRS = {".git", ".ci", "out", "tmp", "node_modules"}


def read_table(path):
    """{folder: set of folders it may use}, in file order."""
    table = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if ":" not in line:
                raise SystemExit("%s:%d: expected 'folder: used folders'" % (path, number))
            folder, uses = line.split(":", 1)
            table[folder.strip()] = set(uses.split())
    for folder, uses in table.items():
        for used in uses:
            if used != "*" and used not in table:
                raise SystemExit("%s: %s uses %s, which the table does not list" % (path, folder, used))
    return table


def folder_of(path, folders):
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def sources(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        dirnames[:] = sorted(d for d in dirnames
                             if d not in SKIP_DIRS and not (rel_dir == "." and d.startswith("build")))
        for name in sorted(filenames):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.normpath(os.path.join(rel_dir, name)).replace(os.sep, "/")


def includes(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--graph", action="store_true", help="print the folder dependency graph")
    ap.add_argument("--root", default=ROOT)
    args = ap.parse_args()
    table = read_table(os.path.join(args.root, "layers.txt"))
    folders = list(table)

    problems = []
    edges = {folder: set() for folder in folders}
    for rel in sources(args.root):
        own = folder_of(rel, folders)
        if own is None:
            problems.append("%s: in no folder of layers.txt" % rel)
            continue
        for number, target in includes(args.root, rel):
            if "/" not in target:  # a header beside the file
                continue
            used = folder_of(target, folders)
            if used is None or not os.path.exists(os.path.join(args.root, target)):
                continue  # a generated or third-party header
            if used == own:
                continue
            edges[own].add(used)
            if used not in table[own] and "*" not in table[own]:
                problems.append('%s:%d: includes "%s": %s may not use %s' % (rel, number, target, own, used))

    if args.graph:
        for folder in folders:
            if "*" in table[folder]:
                continue
            print("%-16s -> %s" % (folder, " ".join(sorted(edges[folder])) or "(nothing)"))
        return 0
    for p in problems:
        print(p)
    if problems:
        print("layer check: %d include(s) cross a layer the wrong way (see layers.txt)" % len(problems))
        return 1
    print("layer check: every include keeps to layers.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
