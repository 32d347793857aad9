#!/usr/bin/env python3
"""Conversion and page-count speed of the quarvel host against pdftoppm
and mutool (conversion) and against qpdf and pdfinfo (page counting), over
every PDF of ../shared/corpus/pdfjs/ and over generated files (see
bench/make_bench_pdfs.py): 2,000 and 20 pages of text, 20 pages of 300 dpi
scans, one page of 100,000 path operators, and a file of about 200 MB that
is only counted.

Conversion: every tool writes one file per page at 96 dpi into a fresh,
empty folder (quarvel and pdftoppm JPEG; mutool JPEG when it can write it,
else PNG). The runs are interleaved: for each repetition, for each file,
the three tools one after another, their order rotated per repetition.
Each run is timed around the process and wrapped in /usr/bin/time -v for
its peak resident set. The time of a (file, tool) is the median over the
repetitions, its memory the largest peak. A nonzero exit or a timeout is a
failure of that tool on that file, and that pair is not run again.

Page counting: the median of 11 interleaved runs of `quarvel pagecount`,
`qpdf --show-npages` and `pdfinfo` on the 2,000-page and the 200 MB file,
and the total over the corpus with one process per file.

Files that need a user password to open (listed in the corpus manifest,
and which pdfinfo cannot open without it) are skipped: `quarvel convert`
takes no password.

    python3 bench/corpus_bench.py [--runs 3] [--timeout 120] [--json out.json]
    python3 bench/corpus_bench.py --filter tracemonkey --runs 1
    python3 bench/corpus_bench.py --only-generated --skip-count --keep /tmp/bench-pdfs

The report goes to stdout, progress (one line per file per repetition) to
stderr. A full run over the corpus takes a long time.
"""
import argparse
import json
import os
import platform
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
CORPUS = os.path.normpath(os.path.join(ROOT, "..", "shared", "corpus", "pdfjs"))
TIME_BIN = "/usr/bin/time"

sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
sys.path.insert(0, HERE)
import make_bench_pdfs  # noqa: E402

TOOLS = ("quarvel", "pdftoppm", "mutool")
COUNTERS = ("quarvel", "qpdf", "pdfinfo")
# Generated files that are converted, in report order; big200.pdf is only counted.
CONVERTED = ("text2000.pdf", "text20.pdf", "scan20.pdf", "paths100k.pdf")
COUNTED = ("text2000.pdf", "big200.pdf")
COUNT_RUNS = 11


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def rotated(seq, k):
    k %= len(seq)
    return list(seq[k:]) + list(seq[:k])


# ---------------------------------------------------------------- processes

def kill_group(proc):
    """Kills the process group of PROC (started in a session of its own,
    so that the tool under /usr/bin/time goes too) and reaps it."""
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()


def parse_time_report(text):
    """Peak resident set (KiB), exit status and terminating signal from
    /usr/bin/time -v's report."""
    rss = status = sig = None
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", text)
    if m:
        rss = int(m.group(1))
    m = re.search(r"Exit status: (\d+)", text)
    if m:
        status = int(m.group(1))
    m = re.search(r"Command terminated by signal (\d+)", text)
    if m:
        sig = int(m.group(1))
    return rss, status, sig


def run_measured(argv, timeout, scratch, time_bin):
    """Runs ARGV with output discarded; returns its wall time (measured
    here), outcome and peak resident set."""
    time_file = os.path.join(scratch, "time.txt")
    err_file = os.path.join(scratch, "stderr.txt")
    for f in (time_file, err_file):
        if os.path.exists(f):
            os.remove(f)
    full = [time_bin, "-v", "-o", time_file] + argv if time_bin else argv
    timed_out = False
    with open(err_file, "wb") as err:
        t0 = time.perf_counter()
        proc = subprocess.Popen(full, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                                start_new_session=True)
        # A blocking wait, with a watchdog for the timeout: Popen.wait with a
        # timeout polls at growing intervals (up to 50 ms), which would round
        # short runs up to the next poll.
        expired = threading.Event()

        def watchdog():
            expired.set()
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

        timer = threading.Timer(timeout, watchdog)
        timer.start()
        try:
            proc.wait()
        except BaseException:
            kill_group(proc)
            raise
        finally:
            timer.cancel()
        seconds = time.perf_counter() - t0
        timed_out = expired.is_set()
    rss = sig = None
    code = proc.returncode
    if time_bin and os.path.exists(time_file):
        with open(time_file, errors="replace") as f:
            rss, status, sig = parse_time_report(f.read())
        if status is not None:
            code = status
    elif code is not None and code < 0:
        sig = -code
    if timed_out:
        outcome = "timeout"
    elif sig is not None:
        outcome = "signal %d" % sig
    elif code != 0:
        outcome = "exit %d" % code
    else:
        outcome = "ok"
    with open(err_file, "rb") as f:
        tail = f.read()[-400:].decode("utf-8", "replace").strip()
    return {"seconds": seconds, "outcome": outcome, "rss_kb": rss, "stderr_tail": tail}


def run_captured(argv, timeout):
    """Runs ARGV; returns its wall time, outcome and stdout."""
    t0 = time.perf_counter()
    proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    try:
        out, _ = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        kill_group(proc)
        proc.communicate()
        return time.perf_counter() - t0, "timeout", ""
    except BaseException:
        kill_group(proc)
        raise
    seconds = time.perf_counter() - t0
    code = proc.returncode
    outcome = "ok" if code == 0 else ("signal %d" % -code if code < 0 else "exit %d" % code)
    return seconds, outcome, out.decode("utf-8", "replace")


# ---------------------------------------------------------------- tools

class Tools:
    def __init__(self, bin_dir, work):
        self.quarvel = os.path.join(bin_dir, "quarvel")
        self.work = work
        self.mutool_format = None

    def check(self, need_convert, need_count):
        missing = []
        if not os.access(self.quarvel, os.X_OK):
            sys.exit("no quarvel host at %s (build the quarvel target, or give --bin)" % self.quarvel)
        needed = ["pdfinfo"]
        if need_convert:
            needed += ["pdftoppm", "mutool"]
        if need_count:
            needed += ["qpdf"]
        missing = [t for t in needed if not shutil.which(t)]
        if missing:
            sys.exit("missing: %s (bash scripts/install-deps.sh)" % " ".join(missing))
        # The host loads its server library on every call: a build being
        # relinked would fail every run, so say so once, now.
        r = subprocess.run([self.quarvel, "--version"], capture_output=True, timeout=60)
        if r.returncode != 0:
            sys.exit("%s --version failed: %s" % (self.quarvel, r.stderr.decode("utf-8", "replace").strip()))

    def versions(self):
        def first(argv):
            try:
                r = subprocess.run(argv, capture_output=True, timeout=20)
            except (OSError, subprocess.TimeoutExpired):
                return "?"
            text = (r.stdout + r.stderr).decode("utf-8", "replace").strip().splitlines()
            return text[0] if text else "?"
        return {"quarvel": first([self.quarvel, "--version"]), "pdftoppm": first(["pdftoppm", "-v"]),
                "mutool": first(["mutool", "-v"]), "qpdf": first(["qpdf", "--version"]),
                "pdfinfo": first(["pdfinfo", "-v"])}

    def probe_mutool(self):
        """JPEG when this mutool writes it (-F jpeg), else PNG. Some versions
        accept a .jpg name but write PNG data into it, so the bytes are
        checked, not the exit status alone."""
        probe = os.path.join(self.work, "probe")
        os.makedirs(probe, exist_ok=True)
        src = os.path.join(probe, "one.pdf")
        make_bench_pdfs.write_text(src, 1)
        dest = os.path.join(probe, "p.jpg")
        try:
            r = subprocess.run(["mutool", "draw", "-q", "-r", "24", "-F", "jpeg", "-o", dest, src],
                               capture_output=True, timeout=60)
            ok = r.returncode == 0 and os.path.exists(dest) and open(dest, "rb").read(3) == b"\xff\xd8\xff"
        except (OSError, subprocess.TimeoutExpired):
            ok = False
        shutil.rmtree(probe, ignore_errors=True)
        self.mutool_format = "jpeg" if ok else "png"
        return self.mutool_format

    def convert_argv(self, tool, src, dest):
        if tool == "quarvel":
            return [self.quarvel, "convert", "--quiet", src, os.path.join(dest, "p.jpg")]
        if tool == "pdftoppm":
            return ["pdftoppm", "-r", "96", "-jpeg", "-cropbox", src, os.path.join(dest, "p")]
        if self.mutool_format == "jpeg":
            return ["mutool", "draw", "-q", "-r", "96", "-F", "jpeg", "-o", os.path.join(dest, "p%d.jpg"), src]
        return ["mutool", "draw", "-q", "-r", "96", "-o", os.path.join(dest, "p%d.png"), src]

    def count_argv(self, tool, src):
        if tool == "quarvel":
            return [self.quarvel, "pagecount", src]
        if tool == "qpdf":
            return ["qpdf", "--show-npages", src]
        return ["pdfinfo", src]


def parse_count(tool, outcome, out):
    # qpdf exits with 3 when it succeeded with warnings (a repaired file).
    if outcome != "ok" and not (tool == "qpdf" and outcome == "exit 3"):
        return None
    if tool == "pdfinfo":
        m = re.search(r"^Pages:\s+(\d+)", out, re.M)
    else:
        m = re.match(r"\s*(\d+)\s*$", out)
    return int(m.group(1)) if m else None


def page_count(tools, path, timeout):
    """Pages by pdfinfo, else by quarvel pagecount; None when neither can."""
    for tool in ("pdfinfo", "quarvel"):
        _, outcome, out = run_captured(tools.count_argv(tool, path), timeout)
        n = parse_count(tool, outcome, out)
        if n:
            return n
    return None


# ---------------------------------------------------------------- inputs

def read_manifest():
    for path in (os.path.join(CORPUS, "manifest.json"), os.path.join(os.path.dirname(CORPUS), "manifest.json")):
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                return json.load(f)
    return {}


def corpus_files(tools, substring, timeout):
    """(usable files, {name: reason} of those skipped). A file the manifest
    gives a password for is skipped when pdfinfo cannot open it without
    one (it needs the user password); one that opens is kept (an owner
    password only)."""
    if not os.path.isdir(CORPUS):
        log("no corpus at %s: the corpus part is skipped" % CORPUS)
        return None, {}
    manifest = read_manifest()
    names = sorted(n for n in os.listdir(CORPUS) if n.lower().endswith(".pdf"))
    if substring:
        names = [n for n in names if substring in n]
    usable, skipped = [], {}
    for name in names:
        if manifest.get(name, {}).get("password") is not None:
            _, outcome, _ = run_captured(["pdfinfo", os.path.join(CORPUS, name)], timeout)
            if outcome != "ok":
                skipped[name] = "needs a user password"
                continue
        usable.append(name)
    return usable, skipped


def generate(folder, names):
    paths, notes = {}, {}
    for name in names:
        t0 = time.perf_counter()
        path, note = make_bench_pdfs.make(folder, name)
        paths[name] = path
        notes[name] = note
        log("generated %s (%.1f MB, %s) in %.1f s" % (name, os.path.getsize(path) / 1e6, note,
                                                       time.perf_counter() - t0))
    return paths, notes


# ---------------------------------------------------------------- conversion

def run_timeout(base, pages):
    """The limit of one conversion: BASE seconds per 1,000 pages, at least BASE."""
    return base * max(1.0, (pages or 0) / 1000.0)


def convert_all(tools, items, runs, timeout, time_bin, work):
    """ITEMS: list of dicts with name, path, pages. Fills item["tools"]."""
    for item in items:
        item["tools"] = {t: {"runs": [], "failure": None} for t in TOOLS}
    for r in range(runs):
        order = rotated(TOOLS, r)
        for i, item in enumerate(items):
            parts = []
            for tool in order:
                rec = item["tools"][tool]
                if rec["failure"]:
                    parts.append("%s skipped (%s)" % (tool, rec["failure"]))
                    continue
                dest = tempfile.mkdtemp(prefix="out-", dir=work)
                res = run_measured(tools.convert_argv(tool, item["path"], dest),
                                   run_timeout(timeout, item["pages"]), work, time_bin)
                res["files"] = len(os.listdir(dest))
                shutil.rmtree(dest, ignore_errors=True)
                rec["runs"].append(res)
                if res["outcome"] != "ok":
                    rec["failure"] = res["outcome"]
                    parts.append("%s FAILED %s after %.2f s" % (tool, res["outcome"], res["seconds"]))
                else:
                    parts.append("%s %.2f s" % (tool, res["seconds"]))
            log("[run %d/%d, file %d/%d] %s, pages %s: %s" % (
                r + 1, runs, i + 1, len(items), item["name"], item["pages"] if item["pages"] else "?",
                ", ".join(parts)))
    for item in items:
        for tool in TOOLS:
            rec = item["tools"][tool]
            ok = [x for x in rec["runs"] if x["outcome"] == "ok"]
            rec["ok"] = rec["failure"] is None and bool(ok)
            rec["median_s"] = statistics.median(x["seconds"] for x in ok) if rec["ok"] else None
            rss = [x["rss_kb"] for x in rec["runs"] if x["rss_kb"] is not None]
            rec["peak_rss_kb"] = max(rss) if rss else None
            rec["files"] = ok[-1]["files"] if ok else None


# ---------------------------------------------------------------- counting

def count_big(tools, paths, timeout):
    """Median of COUNT_RUNS interleaved runs of each counter on each file,
    after one untimed run of each (so every one reads a cached file)."""
    result = {}
    for name, path in paths.items():
        for tool in COUNTERS:
            run_captured(tools.count_argv(tool, path), timeout)
        rec = {t: {"seconds": [], "counts": set(), "failures": []} for t in COUNTERS}
        for i in range(COUNT_RUNS):
            for tool in rotated(COUNTERS, i):
                seconds, outcome, out = run_captured(tools.count_argv(tool, path), timeout)
                n = parse_count(tool, outcome, out)
                if n is None:
                    rec[tool]["failures"].append(outcome if outcome != "ok" else "no count in output")
                else:
                    rec[tool]["seconds"].append(seconds)
                    rec[tool]["counts"].add(n)
        for tool in COUNTERS:
            r = rec[tool]
            r["median_ms"] = statistics.median(r["seconds"]) * 1000 if r["seconds"] else None
            r["counts"] = sorted(r["counts"])
        log("counted %s: %s" % (name, ", ".join(
            "%s %s" % (t, "%.1f ms" % rec[t]["median_ms"] if rec[t]["median_ms"] is not None else "FAILED")
            for t in COUNTERS)))
        result[name] = {"bytes": os.path.getsize(path), "tools": rec}
    return result


def count_corpus(tools, names, timeout):
    """One process per file and counter, the counters interleaved per file."""
    totals = {t: 0.0 for t in COUNTERS}
    per_file = {}
    for i, name in enumerate(names):
        path = os.path.join(CORPUS, name)
        rec = {}
        for tool in rotated(COUNTERS, i):
            seconds, outcome, out = run_captured(tools.count_argv(tool, path), timeout)
            totals[tool] += seconds
            rec[tool] = {"seconds": seconds, "outcome": outcome, "count": parse_count(tool, outcome, out)}
        per_file[name] = rec
        if (i + 1) % 50 == 0 or i + 1 == len(names):
            log("counted %d of %d corpus files" % (i + 1, len(names)))
    return {"total_s": totals, "files": per_file}


# ---------------------------------------------------------------- report

def mb(kb):
    return "%.1f" % (kb / 1024.0) if kb is not None else "-"


def ratio_text(x):
    return "%.2f" % x if x is not None else "-"


def speed_ratio(q_seconds, other_seconds):
    """>1: quarvel is faster."""
    if not q_seconds or other_seconds is None:
        return None
    return other_seconds / q_seconds


def short_list(names, limit=12):
    names = list(names)
    if len(names) <= limit:
        return ", ".join(names)
    return ", ".join(names[:limit]) + ", ... (%d more)" % (len(names) - limit)


def summarise_corpus(items, skipped):
    """The corpus totals over files where all three tools succeeded and the
    page count is known, and why the others are left out."""
    included, reasons = [], {}
    for name, why in skipped.items():
        reasons.setdefault(why, []).append(name)
    for item in items:
        left_out = False
        if not item["pages"]:
            reasons.setdefault("no page count", []).append(item["name"])
            left_out = True
        for tool in TOOLS:
            rec = item["tools"][tool]
            if not rec["ok"]:
                reasons.setdefault("%s failed" % tool, []).append("%s (%s)" % (item["name"], rec["failure"]))
                left_out = True
        if not left_out:
            included.append(item)
    pages = sum(it["pages"] for it in included)
    seconds = {t: sum(it["tools"][t]["median_s"] for it in included) for t in TOOLS}
    peak = {t: max((it["tools"][t]["peak_rss_kb"] for it in included
                    if it["tools"][t]["peak_rss_kb"] is not None), default=None) for t in TOOLS}
    return {"files": len(items) + len(skipped), "included": len(included), "pages": pages,
            "seconds": seconds, "peak_rss_kb": peak, "excluded": reasons,
            "excluded_count": len(items) + len(skipped) - len(included)}


def print_convert_report(corpus_items, corpus_summary, generated, mutool_format, runs, timeout, time_bin):
    print("conversion at 96 dpi, one file per page: median of %d interleaved run(s); quarvel and pdftoppm"
          " write JPEG, mutool writes %s" % (runs, mutool_format.upper()))
    print("p/s: pages per second; q/x: quarvel's speed over x's (>1: quarvel faster); MB: peak resident set"
          " (largest over the runs%s)" % ("" if time_bin else "; /usr/bin/time missing, not measured"))
    print("timeout per run: %g s per 1,000 pages, at least %g s" % (timeout, timeout))
    print()
    head = "%-26s %6s %9s %9s %9s %7s %7s %8s %8s %8s" % (
        "file", "pages", "quarvel", "pdftoppm", "mutool", "q/ppm", "q/mu", "q MB", "ppm MB", "mu MB")
    print(head)
    print("%-26s %6s %9s %9s %9s" % ("", "", "p/s", "p/s", "p/s"))
    rows = []
    if corpus_summary and corpus_summary["included"]:
        s = corpus_summary
        rows.append(("corpus (%d files)" % s["included"], s["pages"], s["seconds"], s["peak_rss_kb"]))
    for item in generated:
        rows.append((item["name"], item["pages"],
                     {t: item["tools"][t]["median_s"] for t in TOOLS},
                     {t: item["tools"][t]["peak_rss_kb"] for t in TOOLS}))
    for name, pages, secs, peaks in rows:

        def pps(tool):
            if secs[tool] is None:
                return "FAIL"
            return "%.1f" % (pages / secs[tool]) if pages and secs[tool] > 0 else "-"
        print("%-26s %6s %9s %9s %9s %7s %7s %8s %8s %8s" % (
            name, pages or "?", pps("quarvel"), pps("pdftoppm"), pps("mutool"),
            ratio_text(speed_ratio(secs["quarvel"], secs["pdftoppm"])),
            ratio_text(speed_ratio(secs["quarvel"], secs["mutool"])),
            mb(peaks["quarvel"]), mb(peaks["pdftoppm"]), mb(peaks["mutool"])))
    for item in generated:
        for tool in TOOLS:
            rec = item["tools"][tool]
            if rec["failure"]:
                print("  %s: %s failed: %s %s" % (item["name"], tool, rec["failure"],
                                                  rec["runs"][-1]["stderr_tail"][-200:].replace("\n", " | ")))
    if corpus_summary is not None:
        s = corpus_summary
        print()
        print("corpus: %d file(s), %d in the totals (every tool succeeded); %d left out:" % (
            s["files"], s["included"], s["excluded_count"]))
        if s["included"]:
            print("  (corpus row: the sum of pages over the sum of median seconds; MB: the largest peak of any"
                  " of those files)")
        for why in sorted(s["excluded"]):
            names = s["excluded"][why]
            print("  %s: %d: %s" % (why, len(names), short_list(names, 40)))
    if corpus_items:
        both = [it for it in corpus_items if it["tools"]["quarvel"]["ok"] and it["tools"]["pdftoppm"]["ok"]]
        heavy = []
        for it in both:
            q, p = it["tools"]["quarvel"]["peak_rss_kb"], it["tools"]["pdftoppm"]["peak_rss_kb"]
            if q is not None and p and q > 1.5 * p:
                heavy.append((q / p, it["name"], q, p))
        print()
        print("corpus files where quarvel's peak resident set exceeds 1.5x pdftoppm's: %d" % len(heavy))
        if heavy:
            print("  %7s %9s %9s  %s" % ("ratio", "q MB", "ppm MB", "file"))
            for ratio, name, q, p in sorted(heavy, reverse=True):
                print("  %7.2f %9s %9s  %s" % (ratio, mb(q), mb(p), name))
        worst = sorted(both, key=lambda it: it["tools"]["pdftoppm"]["median_s"] / it["tools"]["quarvel"]["median_s"])
        print()
        print("the %d corpus files with quarvel slowest against pdftoppm (q/ppm: speed ratio, <1: quarvel slower):"
              % min(15, len(worst)))
        if worst:
            print("  %7s %6s %9s %9s  %s" % ("q/ppm", "pages", "q s", "ppm s", "file"))
        for it in worst[:15]:
            q, p = it["tools"]["quarvel"]["median_s"], it["tools"]["pdftoppm"]["median_s"]
            print("  %7.2f %6s %9.3f %9.3f  %s" % (p / q, it["pages"] or "?", q, p, it["name"]))
        short = []
        for it in corpus_items:
            for tool in TOOLS:
                files = it["tools"][tool]["files"]
                if it["tools"][tool]["ok"] and it["pages"] and files != it["pages"]:
                    short.append("%s %s: %s of %s" % (it["name"], tool, files, it["pages"]))
        if short:
            print()
            print("successful runs that wrote a different number of files than the page count: %d" % len(short))
            for line in short[:30]:
                print("  " + line)
            if len(short) > 30:
                print("  ... (%d more)" % (len(short) - 30))
    by_name = {it["name"]: it for it in generated}
    if "text2000.pdf" in by_name and "text20.pdf" in by_name:
        print()
        for tool in TOOLS:
            big = by_name["text2000.pdf"]["tools"][tool]["peak_rss_kb"]
            small = by_name["text20.pdf"]["tools"][tool]["peak_rss_kb"]
            print("memory: %-8s peak %s MB on text2000.pdf (2,000 pages) vs %s MB on text20.pdf (20 pages): %s" % (
                tool, mb(big), mb(small), "%.2fx" % (big / small) if big and small else "-"))


def print_count_report(big, corpus, corpus_skipped):
    print()
    print("page counting; x/q: x's time over quarvel's (>1: quarvel faster)")
    if big:
        print("median ms of %d interleaved runs, after one untimed run each:" % COUNT_RUNS)
        print("%-14s %8s %6s %10s %10s %10s %7s %7s" % ("file", "MB", "pages", "quarvel", "qpdf", "pdfinfo",
                                                        "qpdf/q", "info/q"))
    for name, rec in big.items():
        t = rec["tools"]
        ms = {k: t[k]["median_ms"] for k in COUNTERS}
        counts = sorted({c for k in COUNTERS for c in t[k]["counts"]})

        def cell(k):
            return "%.1f" % ms[k] if ms[k] is not None else "FAIL"
        print("%-14s %8.1f %6s %10s %10s %10s %7s %7s" % (
            name, rec["bytes"] / 1e6, "/".join(map(str, counts)) or "?", cell("quarvel"), cell("qpdf"),
            cell("pdfinfo"), ratio_text(speed_ratio(ms["quarvel"], ms["qpdf"])),
            ratio_text(speed_ratio(ms["quarvel"], ms["pdfinfo"]))))
        for k in COUNTERS:
            if t[k]["failures"]:
                print("  %s: %s failed %d of %d runs (%s)" % (name, k, len(t[k]["failures"]), COUNT_RUNS,
                                                            t[k]["failures"][0]))
    if corpus is not None:
        tot = corpus["total_s"]
        files = corpus["files"]
        print("corpus: %d file(s), one process per file and tool: quarvel pagecount %.3f s, qpdf --show-npages"
              " %.3f s (qpdf/q %s), pdfinfo %.3f s (info/q %s)" % (
                  len(files), tot["quarvel"], tot["qpdf"], ratio_text(speed_ratio(tot["quarvel"], tot["qpdf"])),
                  tot["pdfinfo"], ratio_text(speed_ratio(tot["quarvel"], tot["pdfinfo"]))))
        if corpus_skipped:
            print("  skipped (need a user password): %s" % short_list(sorted(corpus_skipped), 40))
        for tool in COUNTERS:
            failed = ["%s (%s)" % (n, r[tool]["outcome"]) for n, r in files.items() if r[tool]["count"] is None]
            if failed:
                print("  %s could not count %d: %s" % (tool, len(failed), short_list(failed, 20)))
        differ = []
        for n, r in files.items():
            counts = [r[t]["count"] for t in COUNTERS]
            if len({c for c in counts if c is not None}) > 1:
                differ.append("%s (%s)" % (n, "/".join(str(c) if c is not None else "-" for c in counts)))
        if differ:
            print("  counts differ (quarvel/qpdf/pdfinfo) on %d: %s" % (len(differ), short_list(differ, 20)))


# ---------------------------------------------------------------- main

def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"), help="folder of the quarvel host")
    ap.add_argument("--runs", type=int, default=3, help="conversion repetitions (default 3)")
    ap.add_argument("--timeout", type=float, default=120.0,
                    help="seconds per conversion run, per 1,000 pages for longer files (default 120)")
    part = ap.add_mutually_exclusive_group()
    part.add_argument("--only-generated", action="store_true", help="leave the corpus out")
    part.add_argument("--only-corpus", action="store_true", help="leave the generated files out")
    ap.add_argument("--filter", metavar="SUBSTRING", help="only corpus files whose name contains SUBSTRING")
    ap.add_argument("--keep", metavar="DIR",
                    help="write the generated files to DIR and keep them; files already there are reused")
    ap.add_argument("--json", metavar="FILE", help="write every raw number to FILE")
    ap.add_argument("--skip-convert", action="store_true", help="no conversion section")
    ap.add_argument("--skip-count", action="store_true", help="no page counting section")
    args = ap.parse_args()
    if args.runs < 1:
        ap.error("--runs must be at least 1")
    if args.skip_convert and args.skip_count:
        ap.error("--skip-convert and --skip-count leave nothing to do")

    work = tempfile.mkdtemp(prefix="corpus_bench-")
    try:
        tools = Tools(os.path.abspath(args.bin), work)
        tools.check(not args.skip_convert, not args.skip_count)
        time_bin = TIME_BIN if os.access(TIME_BIN, os.X_OK) else None
        if time_bin is None:
            log("%s is missing (Debian package time): peak memory is not measured" % TIME_BIN)
        data = {"settings": {"runs": args.runs, "timeout": args.timeout, "bin": os.path.abspath(args.bin),
                             "corpus": CORPUS, "filter": args.filter, "machine": platform.platform(),
                             "cpus": os.cpu_count()},
                "versions": tools.versions()}

        names, skipped = (None, {})
        if not args.only_generated:
            names, skipped = corpus_files(tools, args.filter, args.timeout)
            if names is not None:
                log("corpus: %d files, %d skipped (user password)" % (len(names), len(skipped)))
        want = []
        if not args.only_corpus:
            if not args.skip_convert:
                want += CONVERTED
            if not args.skip_count:
                want += [n for n in COUNTED if n not in want]
        gen_dir = os.path.abspath(args.keep) if args.keep else os.path.join(work, "gen")
        os.makedirs(gen_dir, exist_ok=True)
        paths, notes = generate(gen_dir, want)
        data["generated"] = {n: {"path": paths[n], "bytes": os.path.getsize(paths[n]), "note": notes[n],
                                 "what": make_bench_pdfs.FILES[n][0]} for n in want}

        if not args.skip_convert:
            fmt = tools.probe_mutool()
            data["mutool_format"] = fmt
            log("mutool writes %s" % fmt.upper())
            items = []
            for n in CONVERTED if not args.only_corpus else ():
                items.append({"name": n, "path": paths[n], "pages": page_count(tools, paths[n], args.timeout),
                              "generated": True})
            for n in names or ():
                p = os.path.join(CORPUS, n)
                items.append({"name": n, "path": p, "pages": page_count(tools, p, args.timeout),
                              "generated": False})
            # Corpus first, then the long generated files, in each repetition.
            items = [it for it in items if not it["generated"]] + [it for it in items if it["generated"]]
            convert_all(tools, items, args.runs, args.timeout, time_bin, work)
            corpus_items = [it for it in items if not it["generated"]]
            generated = [it for it in items if it["generated"]]
            summary = summarise_corpus(corpus_items, skipped) if names is not None else None
            print_convert_report(corpus_items, summary, generated, fmt, args.runs, args.timeout, time_bin)
            data["convert"] = {"files": {it["name"]: {k: v for k, v in it.items() if k != "path"} for it in items},
                               "corpus_summary": summary}
        if not args.skip_count:
            big = count_big(tools, {n: paths[n] for n in COUNTED if n in paths}, args.timeout)
            corpus = count_corpus(tools, names, args.timeout) if names else None
            print_count_report(big, corpus, skipped)
            data["count"] = {"generated": big, "corpus": corpus, "runs": COUNT_RUNS}
        data["corpus_skipped"] = skipped
        if args.json:
            with open(args.json, "w") as f:
                json.dump(data, f, indent=1, sort_keys=True)
            log("raw numbers written to %s" % args.json)
    except KeyboardInterrupt:
        log("interrupted")
        return 130
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
