#!/usr/bin/env bash
# Tests the Windows build under 32-bit Wine: registers QuarvelM.32.dll in a
# fresh prefix, runs the VBScript and JScript suites (tests/windows) and the
# FoxPro library's tests in the host double built for Windows, a compiled
# client of the server and the installed-font tests, and
# checks what they left with the Linux build and tools: the registry before
# and after unregistering, each suite's "N passed, 0 failed", the JPEG pages
# byte for byte against the Linux build's, the filled form's values.
#
#   windows-test.sh WINDOWS_BUILD LINUX_BUILD
#
# The corpus files the script suites use come from ../shared/corpus/pdfjs;
# without them the suites and their checks are skipped, and the rest runs.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
win_build=$(cd "$1" && pwd)
linux_build=$(cd "$2" && pwd)
corpus=${QUARVEL_CORPUS_DIR:-$here/../shared/corpus}/pdfjs
quarvel=$linux_build/bin/quarvel

# The script suites need the corpus; the rest runs without it.
suites=1
for f in tracemonkey.pdf annotation-text-widget.pdf; do
  if [ ! -f "$corpus/$f" ]; then
    echo "windows-test: the corpus file $f is absent; the script suites are skipped"
    suites=0
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
payload=$work/payload
mkdir -p "$payload/data" "$payload/out"
cp "$win_build/bin/QuarvelM.32.dll" "$win_build/bin/vennick.dll" "$win_build/bin/test_foxpro.exe" \
  "$win_build/bin/test_dispatch_client.exe" "$win_build/bin/test_fonts_gdi.exe" "$payload/"
cp "$here/tests/windows/suite.vbs" "$here/tests/windows/suite.js" "$payload/"
cp "$here/tests/windows/run_in_vm.sh" "$payload/run.sh"
if [ $suites -eq 1 ]; then
  cp "$corpus/tracemonkey.pdf" "$corpus/annotation-text-widget.pdf" "$payload/data/"
fi
cp "$here/samples/sample.pdf" "$payload/data/"

results=${QUARVEL_WINDOWS_RESULTS:-$work/results}
start=$(date +%s)
bash "$here/scripts/windows-test-vm.sh" run "$payload" "$results"
echo "windows-test: the machine ran for $(( $(date +%s) - start )) s"

problems=0
fail() {
  echo "windows-test: FAIL $*"
  problems=$((problems + 1))
}

# Each suite's last line.
for suite in $( [ $suites -eq 1 ] && echo vbs js ); do
  last=$(tr -d '\r' < "$results/$suite.txt" | grep -v '^$' | tail -1)
  echo "windows-test: $suite: $last"
  [[ $last =~ ^[0-9]+\ passed,\ 0\ failed$ ]] || { fail "$suite suite"; tr -d '\r' < "$results/$suite.txt"; }
done

# The test programs: the FoxPro library loaded by the host double built for
# Windows, the compiled client of the server, the installed fonts.
for program in foxpro:vennick.dll client:"the compiled client" fonts:"the installed fonts"; do
  out=$(tr -d '\r' < "$results/${program%%:*}.txt")
  if grep -q "^\[  PASSED  \] [0-9]* tests" <<<"$out" && ! grep -q "FAILED" <<<"$out"; then
    echo "windows-test: ${program#*:}: $(grep '^\[  PASSED  \]' <<<"$out")"
  else
    fail "${program#*:}"
    echo "$out" | tail -40
  fi
done

# Names outside the ANSI code page, as the compiled client wrote them.
for name in "страница.jpg" "Überarbeitet 日本.pdf"; do
  [ -s "$results/$name" ] || fail "the file \"$name\" is not there under its name"
done

# The registration, and nothing left of it after unregistering.
steps=$(cat "$results/steps.txt")
grep -q "^register 0$" <<<"$steps" || fail "regsvr32 did not register"
grep -q "^unregister 0$" <<<"$steps" || fail "regsvr32 /u did not unregister"
reg() { tr -d '\r' < "$results/$1"; }
reg reg-progid.txt | grep -q "QuarvelX Object" || fail "the programmatic identifier is not registered"
reg reg-progid.txt | grep -qi "{7B80B66C-7A70-4A8E-A7C4-936A47B42AF0}" || fail "the identifier names no class"
reg reg-clsid.txt | grep -qi "InprocServer32" || fail "the class has no InprocServer32"
reg reg-clsid.txt | grep -q "Apartment" || fail "the threading model is not Apartment"
reg reg-clsid.txt | grep -q "Quarvel.QuarvelX" || fail "the class has no ProgID"
reg reg-typelib.txt | grep -q "Quarvel Library" || fail "the type library is not registered"
grep -q "^register-user 0$" <<<"$steps" || fail "regsvr32 /n /i:user did not register"
grep -q "^unregister-user 0$" <<<"$steps" || fail "regsvr32 /u /n /i:user did not unregister"
reg reg-user-progid.txt | grep -q "QuarvelX Object" || fail "the per-user identifier is not registered"
reg reg-user-clsid.txt | grep -qi "InprocServer32" || fail "the per-user class has no InprocServer32"
for k in unreg-progid unreg-clsid unreg-typelib unreg-user-progid; do
  grep -q "^$k.txt 0$" <<<"$steps" && fail "$k: the key is still there after unregistering"
done

# The compiled client's pages of sample.pdf (Helvetica, not embedded: read
# from GDI's installed fonts there, from fontconfig's here), byte for byte.
for pair in named-all.jpg:1 named-mixed.jpg:2; do
  (cd "$work" && "$quarvel" call Convert "$here/samples/sample.pdf" "$work/linux-$pair.jpg" "${pair#*:} 40" > /dev/null)
  if cmp -s "$results/${pair%%:*}" "$work/linux-$pair.jpg"; then
    echo "windows-test: ${pair%%:*} is byte-identical to the Linux build's"
  else
    fail "${pair%%:*} differs from the Linux build's page"
  fi
done

if [ $suites -eq 1 ]; then
  # Pages: the same bytes as the Linux build writes for the same file, with
  # embedded fonts (tracemonkey.pdf) and with a standard face that is not
  # embedded (sample.pdf's Helvetica, read from the installed fonts: GDI's
  # there, fontconfig's here).
  (cd "$work" && "$quarvel" call Convert "$corpus/tracemonkey.pdf" "$work/linux-page.jpg" 1 > /dev/null)
  (cd "$work" && "$quarvel" call Convert "$here/samples/sample.pdf" "$work/linux-all.jpg" "0 50" > /dev/null)
  (cd "$work" && "$quarvel" call Convert "$here/samples/sample.pdf" "$work/linux-default.jpg" "" > /dev/null)
  for pair in vbs-page.jpg:linux-page.jpg js-page.jpg:linux-page.jpg vbs-all1.jpg:linux-all1.jpg \
    vbs-all2.jpg:linux-all2.jpg js-all1.jpg:linux-default1.jpg js-all2.jpg:linux-default2.jpg; do
    page=${pair%%:*}
    if cmp -s "$results/$page" "$work/${pair#*:}"; then
      echo "windows-test: $page is byte-identical to the Linux build's"
    else
      fail "$page differs from the Linux build's page"
    fi
  done

  # The filled forms, read by the Linux build.
  fields=$("$quarvel" fields "$results/vbs-filled.pdf" 2>&1 || true)
  grep -q "Tekstveld1\[0\]	text	Filled under Wine" <<<"$fields" || fail "the VBScript form lost its value"
  grep -q "Tekstveld2\[0\]	text	second" <<<"$fields" || fail "the VBScript form lost its second value"
  for form in vbs-filled.pdf js-filled.pdf; do
    info=$(pdfinfo "$results/$form" 2>&1 || true)
    grep -q "^Producer: *Orvanta$" <<<"$info" && grep -q "^Creator: *Orvanta$" <<<"$info" ||
      fail "$form: the maker is not stamped into the saved file"
  done
  fields=$("$quarvel" fields "$results/js-filled.pdf" 2>&1 || true)
  grep -q "Tekstveld1\[0\]	text	Filled from JScript" <<<"$fields" || fail "the JScript form lost its value"
fi

if [ "$problems" -ne 0 ]; then
  echo "windows-test: $problems problem(s); the machine's output is in $results"
  [ "$results" = "$work/results" ] && cp -r "$results" "$here/windows-test-results" && echo "(kept in windows-test-results)"
  exit 1
fi
echo "windows-test: all checks passed"
