#!/usr/bin/env bash
# Page conversion speed, side by side: quarvel (the quarvel host through the
# server, JPEG), pdftoppm (JPEG) and mutool draw (PNG; it writes no JPEG) at
# 96 dots per inch, over a blank 100-page file, a vector-heavy file and a
# 50-page text file (standard fonts, not embedded) that are made on the
# spot, and tracemonkey.pdf of the corpus (embedded Type 1 text) when the
# corpus is there. Uses hyperfine when installed, else a loop timed
# with date; prints each tool's time and its ratio to quarvel.
#
#   bash bench/bench_convert.sh [BIN_DIR] [RUNS]      (defaults: build/bin 3)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bin}
runs=${2:-3}
host="$bin/quarvel"
[ -x "$host" ] || { echo "no quarvel host at $host (build the quarvel target)" >&2; exit 2; }
for tool in pdftoppm mutool python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (bash scripts/install-deps.sh)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The two inputs: 100 empty Letter pages; 10 pages of 2000 filled and
# stroked curves, dashed lines and clipped shapes each (fixed seed).
python3 - "$work" <<'PY'
import random, sys
out = sys.argv[1]

def write(name, contents, resources=b""):
    n = len(contents)
    objs = {1: b"<< /Type /Catalog /Pages 2 0 R >>",
            2: b"<< /Type /Pages /Count %d /Kids [%s] /MediaBox [0 0 612 792] >>"
               % (n, b" ".join(b"%d 0 R" % (3 + 2 * i) for i in range(n)))}
    for i, c in enumerate(contents):
        objs[3 + 2 * i] = b"<< /Type /Page /Parent 2 0 R /Contents %d 0 R%s >>" % (4 + 2 * i, resources)
        objs[4 + 2 * i] = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(c), c)
    data = bytearray(b"%PDF-1.4\n")
    offsets = {}
    for k in sorted(objs):
        offsets[k] = len(data)
        data += b"%d 0 obj\n%s\nendobj\n" % (k, objs[k])
    xref = len(data)
    data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for k in sorted(objs):
        data += b"%010d 00000 n \n" % offsets[k]
    data += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    open("%s/%s" % (out, name), "wb").write(data)

write("blank100.pdf", [b""] * 100)
rnd = random.Random(7)
def page():
    ops = []
    for i in range(2000):
        x, y = rnd.uniform(0, 612), rnd.uniform(0, 792)
        r, g, b = rnd.random(), rnd.random(), rnd.random()
        pts = " ".join("%.1f %.1f" % (x + rnd.uniform(-60, 60), y + rnd.uniform(-60, 60)) for _ in range(3))
        kind = i % 4
        if kind == 0:
            ops.append("%.2f %.2f %.2f rg %.1f %.1f m %s c h f" % (r, g, b, x, y, pts))
        elif kind == 1:
            ops.append("%.2f %.2f %.2f RG %.1f w %.1f %.1f m %s c S" % (r, g, b, rnd.uniform(0.2, 6), x, y, pts))
        elif kind == 2:
            ops.append("[4 2] 0 d %.2f %.2f %.2f RG 1 w %.1f %.1f m %.1f %.1f l S [] 0 d"
                       % (r, g, b, x, y, x + 80, y + 40))
        else:
            ops.append("q %.1f %.1f 50 50 re W n %.2f %.2f %.2f rg %.1f %.1f m %s c f* Q" % (x, y, r, g, b, x, y, pts))
    return "\n".join(ops).encode()
write("vector.pdf", [page() for _ in range(10)])

# 50 pages of 60 lines of running text, in three standard fonts.
words = ("the of and to in is that for it as with was on be by this are or his from at which but not "
         "have an they you were her all she there would their we him been has when who will more no if "
         "out so said what up its about into than them can only other new some could time these two may "
         "then do first any my now such like our over man me even most made after also did many before").split()
def text_page():
    fonts = [b"/F1", b"/F2", b"/F3"]
    ops = [b"BT 10 TL 40 760 Td"]
    for line in range(60):
        ops.append(b"%s %d Tf" % (fonts[line % 3], 9 if line % 3 else 10))
        text = " ".join(rnd.choice(words) for _ in range(16)).encode()
        ops.append(b"(" + text + b") Tj T*")
    ops.append(b"ET")
    return b"\n".join(ops)
FONTS = (b" /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
         b" /F2 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"
         b" /F3 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >>")
write("text50.pdf", [text_page() for _ in range(50)], FONTS)
PY
corpus="$here/../../shared/corpus/pdfjs"
files=(blank100.pdf vector.pdf text50.pdf)
if [ -f "$corpus/tracemonkey.pdf" ]; then
  cp "$corpus/tracemonkey.pdf" "$work/" && files+=(tracemonkey.pdf)
fi

# The commands, by tool; each writes one file per page into a fresh folder.
cmd_quarvel() { rm -rf "$work/q" && mkdir "$work/q" && "$host" convert "$1" "$work/q/p.jpg" >/dev/null; }
cmd_pdftoppm() { rm -rf "$work/p" && mkdir "$work/p" && pdftoppm -r 96 -jpeg "$1" "$work/p/p"; }
cmd_mutool() { rm -rf "$work/m" && mkdir "$work/m" && mutool draw -q -r 96 -o "$work/m/p%d.png" "$1" 2>/dev/null; }
export -f cmd_quarvel cmd_pdftoppm cmd_mutool
export host work

tools=(quarvel pdftoppm mutool)
declare -A seconds

if command -v hyperfine >/dev/null; then
  for file in "${files[@]}"; do
    json="$work/$file.json"
    hyperfine -N --warmup 1 --runs "$runs" --export-json "$json" \
      -n quarvel "bash -c 'cmd_quarvel $work/$file'" \
      -n pdftoppm "bash -c 'cmd_pdftoppm $work/$file'" \
      -n mutool "bash -c 'cmd_mutool $work/$file'" >/dev/null
    while read -r name mean; do seconds[$file,$name]=$mean; done < <(python3 -c '
import json, sys
for r in json.load(open(sys.argv[1]))["results"]: print(r["command"], r["median"])' "$json")
  done
  method="hyperfine median of $runs runs"
else
  # The median of the runs, after one warm-up run.
  for file in "${files[@]}"; do
    for tool in "${tools[@]}"; do
      "cmd_$tool" "$work/$file"
      times=()
      for ((i = 0; i < runs; i++)); do
        t0=$(date +%s.%N)
        "cmd_$tool" "$work/$file"
        t1=$(date +%s.%N)
        times+=("$(awk -v a="$t1" -v b="$t0" 'BEGIN { printf "%.6f", a - b }')")
      done
      seconds[$file,$tool]=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
    done
  done
  method="median of $runs timed runs"
fi

echo "page conversion at 96 dpi ($method; pages: blank100 100, vector 10, text50 50, tracemonkey 14)"
printf '%-14s %-10s %10s %16s\n' file tool seconds "ratio to quarvel"
for file in "${files[@]}"; do
  base=${seconds[$file,quarvel]}
  for tool in "${tools[@]}"; do
    s=${seconds[$file,$tool]}
    printf '%-14s %-10s %10.3f %16.2f\n' "$file" "$tool" "$s" "$(awk -v a="$s" -v b="$base" 'BEGIN { print a / b }')"
  done
done
