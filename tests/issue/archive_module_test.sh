#!/usr/bin/env bash
# libarchive is a module of its own, libemag-archive.so: the dynamic loader's own account of the
# files it opens shows that neither emag nor emag-dat links it, that a run of an issue in a
# directory and emag-dat's render of one file load none of it, and that opening a zip loads it.
# Beside a copy of emag without the module, or with one of another interface, an archive is
# refused with a message naming the module, and an issue in a directory still opens.
#   archive_module_test.sh EMAG EMAG_DAT WRONG_MODULE SAMPLE_DIR
set -euo pipefail
emag=$1
emag_dat=$2
wrong=$3
sample=$4
. "$(dirname "$0")/../support/shell_test.sh"
scratch_dir dir emag-archive
archive_libraries='libarchive|libxml2|libicu|libemag-archive'
keys="space wait:1500 esc wait:end"

(cd "$sample" && zip -q "$dir/sample.zip" ./*.dat)
printf '\033[1;33mart\033[0m\r\n' >"$dir/one.ans"
for program in "$emag" "$emag_dat"; do
  ! ldd "$program" | grep -E "$archive_libraries" || fail "$program links libarchive"
done
LD_DEBUG=files "$emag" --headless --keys "$keys" "$sample" >"$dir/out.txt" 2>"$dir/plain.txt"
grep -q "thanks for reading kronik" "$dir/out.txt" || fail "the sample did not run"
! grep -E "$archive_libraries" "$dir/plain.txt" || fail "a run of a directory loaded libarchive"
LD_DEBUG=files "$emag_dat" render "$dir/one.ans" -o "$dir/one.png" 2>"$dir/render.txt"
[ -s "$dir/one.png" ] || fail "emag-dat render wrote nothing"
! grep -E "$archive_libraries" "$dir/render.txt" || fail "emag-dat render loaded libarchive"
LD_DEBUG=files "$emag" --headless --keys "$keys" "$dir/sample.zip" >"$dir/out.txt" 2>"$dir/zip.txt"
grep -q "thanks for reading kronik" "$dir/out.txt" || fail "the sample did not run from its zip"
grep -q "libemag-archive.so" "$dir/zip.txt" && grep -q "libarchive" "$dir/zip.txt" ||
  fail "opening a zip did not load the archive module"

# A copy of emag looks for its modules beside itself.
cp "$emag" "$dir/emag"
refused() {
  local what=$1 expected=$2 status=0
  (cd "$dir" && ./emag --headless --keys "esc wait:end" sample.zip >out.txt 2>err.txt) ||
    status=$?
  [ "$status" -eq 1 ] || fail "$what: exit status $status: $(cat "$dir/err.txt")"
  [ "$(wc -l <"$dir/err.txt")" -eq 1 ] && grep -qF "$expected" "$dir/err.txt" ||
    fail "$what said: $(cat "$dir/err.txt")"
  [ ! -s "$dir/out.txt" ] || fail "$what ran anyway"
  (cd "$dir" && ./emag --headless --keys "$keys" "$sample" >out.txt 2>err.txt) ||
    fail "$what: a directory does not open: $(cat "$dir/err.txt")"
  grep -q "thanks for reading kronik" "$dir/out.txt" || fail "$what: the directory did not run"
}
refused "without the module" "emag: sample.zip: reading an archive needs libemag-archive.so, \
emag's archive reader, which is not installed (looked for $dir/libemag-archive.so"
cp "$wrong" "$dir/libemag-archive.so"
refused "with a module of another interface" "emag: sample.zip: reading an archive needs \
$dir/libemag-archive.so, emag's archive reader, and it is of interface"
echo "the archive module is loaded only for an archive, and refused when it cannot be used"
