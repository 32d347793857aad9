#!/usr/bin/env bash
# PageCount of the component against `qpdf --show-npages` and `pdfinfo`,
# side by side in one run: on a generated 10,000-page file, and over every
# file of the corpus (when it is there). Prints the times and the ratios.
#   bench/bench_pagecount.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
quarvel="$build/bin/quarvel"
corpus="$root/../shared/corpus/pdfjs"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/make_big_pdf.py" "$work/big.pdf" 10000

# Seconds taken by RUNS runs of a command (its output discarded).
timeit() {
  local runs=$1; shift
  local start end
  start=$(date +%s.%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1 || true; done
  end=$(date +%s.%N)
  echo "$start $end $runs" | awk '{printf "%.4f", ($2 - $1) / $3}'
}

echo "large file: 10,000 pages, $(du -h "$work/big.pdf" | cut -f1)"
q=$(timeit 20 "$quarvel" pagecount "$work/big.pdf")
p=$(timeit 20 qpdf --show-npages "$work/big.pdf")
i=$(timeit 20 pdfinfo "$work/big.pdf")
printf "  quarvel pagecount  %8.4f s\n  qpdf --show-npages %8.4f s   (%.1fx)\n  pdfinfo            %8.4f s   (%.1fx)\n" \
  "$q" "$p" "$(echo "$p $q" | awk '{print $1/$2}')" "$i" "$(echo "$i $q" | awk '{print $1/$2}')"

if [ -d "$corpus" ]; then
  mapfile -t files < <(ls "$corpus"/*.pdf)
  echo "corpus: ${#files[@]} files, all counted in one call each"
  q=$(timeit 1 "$quarvel" pagecount "${files[@]}")
  start=$(date +%s.%N); for f in "${files[@]}"; do qpdf --show-npages "$f" >/dev/null 2>&1 || true; done; end=$(date +%s.%N)
  p=$(echo "$start $end" | awk '{printf "%.4f", $2 - $1}')
  start=$(date +%s.%N); for f in "${files[@]}"; do pdfinfo "$f" >/dev/null 2>&1 || true; done; end=$(date +%s.%N)
  i=$(echo "$start $end" | awk '{printf "%.4f", $2 - $1}')
  printf "  quarvel pagecount  %8.3f s\n  qpdf --show-npages %8.3f s   (%.1fx)\n  pdfinfo            %8.3f s   (%.1fx)\n" \
    "$q" "$p" "$(echo "$p $q" | awk '{print $1/$2}')" "$i" "$(echo "$i $q" | awk '{print $1/$2}')"
fi
