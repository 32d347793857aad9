#!/usr/bin/env bash
# Page conversion speed, side by side: quarvel (the quarvel host through the
# server, JPEG), pdftoppm (JPEG) and mutool draw (PNG; it writes no JPEG) at
# 96 dots per inch, over a blank 100-page file, a vector-heavy file, a
# 50-page text file (standard fonts, not embedded), 10 pages of large
# soft-masked transparency groups, 10 pages of mesh shadings, a 10-page scan
# (300 dpi CCITT G4 pages) and a 10-page photo file (large RGB and CMYK JPEGs) that
# are made on the spot, and tracemonkey.pdf of the corpus (embedded Type 1
# text) when the corpus is there. Uses hyperfine when installed, else a
# loop timed with date; prints each tool's time and its ratio to quarvel,
# then the peak memory of each tool on the two image files.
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

# The generated inputs: 100 empty Letter pages; 10 pages of 2000 filled and
# stroked curves, dashed lines and clipped shapes each (fixed seed).
python3 - "$work" "$here/../scripts" <<'PY'
import os, random, shutil, subprocess, sys, zlib
out, scripts = sys.argv[1], sys.argv[2]
sys.path.insert(0, scripts)

def save(name, objs):
    # The objects (number: body) as a file with its cross-reference table.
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
    open(os.path.join(out, name), "wb").write(data)

def write(name, contents, resources=b""):
    n = len(contents)
    objs = {1: b"<< /Type /Catalog /Pages 2 0 R >>",
            2: b"<< /Type /Pages /Count %d /Kids [%s] /MediaBox [0 0 612 792] >>"
               % (n, b" ".join(b"%d 0 R" % (3 + 2 * i) for i in range(n)))}
    for i, c in enumerate(contents):
        objs[3 + 2 * i] = b"<< /Type /Page /Parent 2 0 R /Contents %d 0 R%s >>" % (4 + 2 * i, resources)
        objs[4 + 2 * i] = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(c), c)
    save(name, objs)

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

# 10 pages of transparency: each page paints 12 large transparency groups,
# every one through a luminosity soft mask made of a radial shading, with
# half-opaque shapes and a blend mode inside.
def masked_page(i):
    ops = []
    for k in range(12):
        x, y = (k % 3) * 200, (k // 3) * 190
        ops.append("q 1 0 0 1 %d %d cm /M%d gs /G Do Q" % (x, y, k % 2))
    return "\n".join(ops).encode()
def write_masked(name, n):
    # The mask's group and the painted group follow the pages.
    mask_obj, group_obj = 3 + 2 * n, 4 + 2 * n
    resources = (b" /Resources << /ExtGState << /M0 << /SMask << /S /Luminosity /G %d 0 R >> /BM /Multiply >>"
                 b" /M1 << /SMask << /S /Luminosity /G %d 0 R /BC [0.3] >> /ca 0.8 >> >>"
                 b" /XObject << /G %d 0 R >> >>" % (mask_obj, mask_obj, group_obj))
    objs = {1: b"<< /Type /Catalog /Pages 2 0 R >>",
            2: b"<< /Type /Pages /Count %d /Kids [%s] /MediaBox [0 0 612 792] >>"
               % (n, b" ".join(b"%d 0 R" % (3 + 2 * i) for i in range(n)))}
    for i in range(n):
        c = masked_page(i)
        objs[3 + 2 * i] = b"<< /Type /Page /Parent 2 0 R /Contents %d 0 R%s >>" % (4 + 2 * i, resources)
        objs[4 + 2 * i] = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(c), c)
    mask = b"/Sh sh"
    objs[mask_obj] = (b"<< /Type /XObject /Subtype /Form /BBox [0 0 220 200] /Group << /S /Transparency /CS /DeviceGray >>"
                 b" /Resources << /Shading << /Sh << /ShadingType 3 /ColorSpace /DeviceGray /Coords [110 100 0 110 100 110]"
                 b" /Function << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> >> >> >> /Length %d >>\nstream\n%s\nendstream"
                 % (len(mask), mask))
    body = "\n".join("%.2f %.2f %.2f rg %d %d 90 90 re f" % (rnd.random(), rnd.random(), rnd.random(),
                                                           rnd.randint(0, 130), rnd.randint(0, 110)) for _ in range(20))
    body = ("/H gs " + body).encode()
    objs[group_obj] = (b"<< /Type /XObject /Subtype /Form /BBox [0 0 220 200] /Group << /S /Transparency /I true >>"
                 b" /Resources << /ExtGState << /H << /ca 0.6 /BM /Screen >> >> >> /Length %d >>\nstream\n%s\nendstream"
                 % (len(body), body))
    save(name, objs)
write_masked("masked10.pdf", 10)

# 10 pages of mesh shadings: a Coons patch mesh of 40 x 50 patches with
# colours at the corners, and a triangle mesh coloured by a function.
import struct
def mesh_page():
    cols, rows = 40, 50
    def q(v, extent):
        return struct.pack(">H", max(0, min(65535, int(v / extent * 65535))))
    data = bytearray()
    for r in range(rows):
        for c in range(cols):
            x0, y0, w, h = c * 15.3, r * 15.8, 15.3, 15.8
            wob = lambda: rnd.uniform(-3, 3)
            pts = [(x0, y0), (x0 + wob(), y0 + h / 3), (x0 + wob(), y0 + 2 * h / 3), (x0, y0 + h),
                   (x0 + w / 3, y0 + h + wob()), (x0 + 2 * w / 3, y0 + h + wob()), (x0 + w, y0 + h),
                   (x0 + w + wob(), y0 + 2 * h / 3), (x0 + w + wob(), y0 + h / 3), (x0 + w, y0),
                   (x0 + 2 * w / 3, y0 + wob()), (x0 + w / 3, y0 + wob())]
            data += b"\x00" + b"".join(q(x, 612) + q(y, 792) for x, y in pts)
            for _ in range(4):
                data += bytes(rnd.randrange(256) for _ in range(3))
    tri = bytearray()
    for k in range(3000):
        x, y = rnd.uniform(0, 612), rnd.uniform(0, 792)
        for j in range(3):
            tri += b"\x00" + q(x + rnd.uniform(-30, 30), 612) + q(y + rnd.uniform(-30, 30), 792) + bytes([rnd.randrange(256)])
    return bytes(data), bytes(tri)
def write_mesh(name, n):
    objs = {1: b"<< /Type /Catalog /Pages 2 0 R >>",
            2: b"<< /Type /Pages /Count %d /Kids [%s] /MediaBox [0 0 612 792] >>"
               % (n, b" ".join(b"%d 0 R" % (3 + 4 * i) for i in range(n)))}
    for i in range(n):
        base = 3 + 4 * i
        coons, tri = mesh_page()
        content = b"/C sh q 0.5 0 0 0.5 153 198 cm /T sh Q"
        objs[base] = (b"<< /Type /Page /Parent 2 0 R /Contents %d 0 R /Resources << /Shading << /C %d 0 R /T %d 0 R >> >> >>"
                      % (base + 1, base + 2, base + 3))
        objs[base + 1] = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content)
        objs[base + 2] = (b"<< /ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8"
                          b" /BitsPerFlag 8 /Decode [0 612 0 792 0 1 0 1 0 1] /Length %d >>\nstream\n" % len(coons)
                          + coons + b"\nendstream")
        objs[base + 3] = (b"<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8"
                          b" /BitsPerFlag 8 /Decode [0 612 0 792 0 1] /Function << /FunctionType 2 /Domain [0 1]"
                          b" /C0 [1 1 0] /C1 [0 0 1] /N 2 >> /Length %d >>\nstream\n" % len(tri) + tri + b"\nendstream")
    save(name, objs)
write_mesh("mesh10.pdf", 10)

# The image files: pages made of one image XObject each.
def write_images(name, pages):
    # pages: (image dictionary entries, data, page width, page height)
    objs = {1: b"<< /Type /Catalog /Pages 2 0 R >>",
            2: b"<< /Type /Pages /Count %d /Kids [%s] >>"
               % (len(pages), b" ".join(b"%d 0 R" % (3 + 3 * i) for i in range(len(pages))))}
    for i, (entries, data, w, h) in enumerate(pages):
        n = 3 + 3 * i
        content = b"q %d 0 0 %d 0 0 cm /Im Do Q" % (w, h)
        objs[n] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R"
                   b" /Resources << /XObject << /Im %d 0 R >> >> >>" % (w, h, n + 1, n + 2))
        objs[n + 1] = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content)
        objs[n + 2] = (b"<< /Type /XObject /Subtype /Image %s /Length %d >>\nstream\n" % (entries, len(data))
                       + data + b"\nendstream")
    save(name, objs)

rnd = random.Random(11)
# Scan: text-like black blocks on white at 2552 x 3300 (Letter at 300 dpi),
# coded G4 with libtiff's tools.
if shutil.which("tiffcp"):
    sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
    sys.path.insert(0, os.path.dirname(scripts.rstrip("/")) + "/bench")
    import make_bench_pdfs
    pages = []
    w, h = 2552, 3300
    for p in range(10):
        rows = make_bench_pdfs.scan_rows(rnd, w, h, specks=0)
        g4 = make_bench_pdfs.g4(rows, w, h)
        pages.append((b"/Width %d /Height %d /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /CCITTFaxDecode"
                      b" /DecodeParms << /K -1 /Columns %d >>" % (w, h, w), g4, 612, 792))
    write_images("scan10.pdf", pages)
# Photos: smooth colour fields with noise, 2400 x 1800, RGB and CMYK.
if shutil.which("cjpeg"):
    pages = []
    for p in range(10):
        w, h = 2400, 1800
        cmyk = p % 2 == 1
        comps = 4 if cmyk else 3
        row = bytearray()
        pixels = bytearray()
        for y in range(h):
            if y % 8 == 0:
                row = bytearray()
                for x in range(w):
                    for c in range(comps):
                        row.append((x * (c + 1) // 12 + y // 9 + rnd.randint(0, 24) + p * 20) & 255)
            pixels += row
        if cmyk:
            # cjpeg reads no CMYK: encode it as 4-component raw through a
            # PAM-free route, the libjpeg-turbo tool's -rgb is not CMYK;
            # store it Flate-compressed instead (a large CMYK photo page).
            pages.append((b"/Width %d /Height %d /BitsPerComponent 8 /ColorSpace /DeviceCMYK /Filter /FlateDecode"
                          % (w, h), zlib.compress(bytes(pixels), 6), 612, 459))
        else:
            src = os.path.join(out, "photo.ppm")
            open(src, "wb").write(b"P6\n%d %d\n255\n" % (w, h) + pixels)
            jpeg = subprocess.run(["cjpeg", "-quality", "85", src], check=True, capture_output=True).stdout
            pages.append((b"/Width %d /Height %d /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode"
                          % (w, h), jpeg, 612, 459))
    write_images("photo10.pdf", pages)
PY
corpus="$here/../../shared/corpus/pdfjs"
files=(blank100.pdf vector.pdf text50.pdf masked10.pdf mesh10.pdf)
for f in scan10.pdf photo10.pdf; do [ -f "$work/$f" ] && files+=("$f"); done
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

echo "page conversion at 96 dpi ($method; pages: blank100 100, vector 10, text50 50, scan10 10, photo10 10, tracemonkey 14)"
printf '%-14s %-10s %10s %16s\n' file tool seconds "ratio to quarvel"
for file in "${files[@]}"; do
  base=${seconds[$file,quarvel]}
  for tool in "${tools[@]}"; do
    s=${seconds[$file,$tool]}
    printf '%-14s %-10s %10.3f %16.2f\n' "$file" "$tool" "$s" "$(awk -v a="$s" -v b="$base" 'BEGIN { print a / b }')"
  done
done

# Peak memory (maximum resident set) of one run of each tool on the image
# files.
if [ -x /usr/bin/time ]; then
  echo
  printf '%-14s %-10s %12s\n' file tool "peak MiB"
  for file in scan10.pdf photo10.pdf; do
    [ -f "$work/$file" ] || continue
    for tool in "${tools[@]}"; do
      kib=$( { /usr/bin/time -f '%M' bash -c "cmd_$tool $work/$file" >/dev/null; } 2>&1 | tail -1)
      printf '%-14s %-10s %12.1f\n' "$file" "$tool" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')"
    done
  done
fi
