#!/usr/bin/env bash
# Kills saves of a large PDF at random moments and checks what is left:
# no temporary file beside the destination, and a destination that is
# always either the old file or the complete new one.
#   scripts/save_kill_check.sh [TRIES] [SIZE_MB]
# Uses build/bin/quarvel; the work folder is removed at the end.
set -u
tries=${1:-40}
size_mb=${2:-50}
root=$(cd "$(dirname "$0")/.." && pwd)
quarvel=${QUARVEL:-$root/build/bin/quarvel}
[ -x "$quarvel" ] || { echo "no $quarvel: build the quarvel target first" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/save_kill.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One page whose content stream carries SIZE_MB of drawing operators.
python3 - "$work/big.pdf" "$size_mb" <<'PY'
import sys
path, mb = sys.argv[1], int(sys.argv[2])
line = b"0 0 m 100 100 l S\n"
data = line * (mb * 1024 * 1024 // len(line))
objs = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>",
    b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
    b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream",
]
out = bytearray(b"%PDF-1.4\n")
offsets = []
for i, body in enumerate(objs, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
for off in offsets:
    out += b"%010d 00000 n \n" % off
out += b"trailer\n<< /Root 1 0 R /Size %d >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open(path, "wb").write(out)
PY

# A whole PDF as the writer ends it: the header, a last "startxref" whose
# offset points at the "xref" table, and "%%EOF". A save through the
# server writes the file twice (the maker is stamped in a second save), so
# a killed save may leave either complete version; each is a new file.
complete() {
  python3 - "$1" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
m = re.search(rb"startxref\s+(\d+)\s+%%EOF\s*$", data[-64:])
ok = data.startswith(b"%PDF-") and m is not None and data[int(m.group(1)):int(m.group(1)) + 4] == b"xref"
sys.exit(0 if ok else 1)
PY
}

save() { "$quarvel" call LoadFromFile "$work/big.pdf" -- SaveToFile "$1" >/dev/null 2>&1; }

# The complete new file, and how long a whole save takes.
start=$(date +%s%N)
save "$work/reference.pdf" || { echo "a save that is not killed fails" >&2; exit 2; }
full_ms=$(( ($(date +%s%N) - start) / 1000000 ))
complete "$work/reference.pdf" || { echo "the check does not know a whole saved file" >&2; exit 2; }
printf 'new file %d bytes; a whole save takes %d ms\n' "$(stat -c %s "$work/reference.pdf")" "$full_ms"

old="$work/old.pdf"
printf '%%PDF-1.4\nthe old destination\n' >"$old"
dest="$work/dest.pdf"
leftover_tries=0 old_count=0 new_count=0 broken=0
for ((i = 1; i <= tries; i++)); do
  cp "$old" "$dest"
  delay_ms=$(( RANDOM % (full_ms + full_ms / 4 + 1) ))
  # The quarvel process itself, not a shell around it, is what gets killed.
  "$quarvel" call LoadFromFile "$work/big.pdf" -- SaveToFile "$dest" >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  left=$(find "$work" -maxdepth 1 -name 'dest.pdf?*' | wc -l)
  if [ "$left" -gt 0 ]; then
    leftover_tries=$((leftover_tries + 1))
    find "$work" -maxdepth 1 -name 'dest.pdf?*' -delete
  fi
  if cmp -s "$dest" "$old"; then
    old_count=$((old_count + 1)); state=old
  elif complete "$dest"; then
    new_count=$((new_count + 1)); state=new
  else
    broken=$((broken + 1)); state=BROKEN
  fi
  printf 'try %3d: killed after %5d ms: destination %-6s temporaries left %d\n' "$i" "$delay_ms" "$state" "$left"
done
printf 'tries %d: temporaries left behind in %d; destination old %d, new %d, broken %d\n' \
  "$tries" "$leftover_tries" "$old_count" "$new_count" "$broken"
[ "$leftover_tries" -eq 0 ] && [ "$broken" -eq 0 ]
