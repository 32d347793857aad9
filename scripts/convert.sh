#!/usr/bin/env bash
# The main job: sets up, builds, and converts a PDF to JPEG pages.
#   scripts/convert.sh [SOURCE.pdf [DEST.jpg [PARAMS]]]
# Without a file it converts the bundled sample into out/sample.jpg.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" >/dev/null
if [ $# -eq 0 ]; then
  mkdir -p "$root/out"
  set -- "$root/samples/sample.pdf" "$root/out/sample.jpg"
fi
exec "$root/build/bin/quarvel" convert "$@"
