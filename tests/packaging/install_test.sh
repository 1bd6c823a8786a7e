#!/usr/bin/env bash
# Installs the build into a scratch prefix, moves the installed tree elsewhere (it must not
# depend on where it was installed), and checks what a user of the installed tree meets: the
# files, emag opening the installed sample issue from a folder without DAT files, and the
# shell completion.
#   install_test.sh BUILD_DIR
set -euo pipefail
build_dir=$1
. "$(dirname "$0")/../support/shell_test.sh"
scratch_dir scratch emag-install

cmake --install "$build_dir" --prefix "$scratch/first/usr" >/dev/null
mv "$scratch/first" "$scratch/moved"
prefix=$scratch/moved/usr

for f in bin/emag bin/emag-dat share/applications/emag.desktop \
         share/icons/hicolor/scalable/apps/emag.svg share/icons/hicolor/64x64/apps/emag.png \
         share/bash-completion/completions/emag share/bash-completion/completions/emag-dat \
         share/emag/sample/misc.dat share/emag/sample/intrface.dat share/emag/sample/int-art.dat \
         share/emag/sample/bbs-pack.dat share/emag/sample/top20.dat share/emag/sample/about.dat; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
# The man pages are built with every build (scdoc is required), and installed compressed.
man_page() {
  gzip -dc "$prefix/share/man/man1/$1.1.gz" || fail "$1.1.gz is not installed or not gzip"
}
for page in emag emag-dat; do
  man_page "$page" | grep '^\.SH NAME' >/dev/null || fail "$page.1 is not a man page"
done
man_page emag | grep 'max-frames' >/dev/null || fail "emag.1 lacks the options"
man_page emag-dat | grep -i 'uncrunch' >/dev/null || fail "emag-dat.1 lacks the commands"
# --help's long forms: a heading that takes two lines, an option whose description starts on
# the line below it.
man_page emag | grep -x '\.SS THE TERMINAL' >/dev/null || fail "emag.1 breaks the terminal's two-line heading"
man_page emag | grep -A1 -x '\\fB--scale sharp|integer|smooth\\fR' | grep -x '\.RS 4' >/dev/null ||
  fail "emag.1 does not indent --scale's description under it"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/emag.desktop"
  # A file manager starts emag so that problems show in the window, for the archives it opens;
  # folders stay the file manager's own.
  grep -qx 'Exec=emag --from-desktop %f' "$prefix/share/applications/emag.desktop" ||
    fail "the desktop entry does not start emag with --from-desktop"
  ! grep -q 'inode/directory' "$prefix/share/applications/emag.desktop" ||
    fail "the desktop entry claims every folder"
fi
[ "$(head -c 8 "$prefix/share/icons/hicolor/64x64/apps/emag.png" | od -An -tx1 | tr -d ' \n')" \
  = 89504e470d0a1a0a ] || fail "the PNG icon is not a PNG"

# From a folder without DAT files, emag opens the installed sample and says so.
mkdir "$scratch/empty"
(cd "$scratch/empty" &&
 "$prefix/bin/emag" --headless --keys "space wait:1500 esc wait:end" >../out.txt 2>../err.txt) ||
  fail "emag on the installed sample: exit status $?: $(cat "$scratch/err.txt")"
grep -q "opening the sample issue in $prefix/share/emag/sample" "$scratch/err.txt" ||
  fail "no word of the sample issue on standard error: $(cat "$scratch/err.txt")"
grep -q "thanks for reading kronik" "$scratch/out.txt" || fail "the sample's exit screen is missing"

# The installed tree records through its encoders' module, found relative to emag; without the
# module, a recording is refused before the run starts, and a run without one still works.
(cd "$scratch/empty" &&
 "$prefix/bin/emag" --headless --record run.gif --keys "space wait:1500 esc wait:end" "$prefix/share/emag/sample" \
   >/dev/null 2>../err4.txt) || fail "emag --record: exit status $?: $(cat "$scratch/err4.txt")"
[ "$(head -c 6 "$scratch/empty/run.gif")" = GIF89a ] || fail "the installed tree's recording is no GIF"
rm "$scratch/empty/run.gif"
# The window executable, beside the module, finds it too (its own command line is
# emag's, so a headless run of it shows the way it takes).
if [ -x "$prefix/libexec/emag/emag-window" ]; then
  (cd "$scratch/empty" &&
   "$prefix/libexec/emag/emag-window" --headless --record run.gif \
     --keys "space wait:1500 esc wait:end" "$prefix/share/emag/sample" >/dev/null 2>../err6.txt) ||
    fail "emag-window --record: exit status $?: $(cat "$scratch/err6.txt")"
  [ "$(head -c 6 "$scratch/empty/run.gif")" = GIF89a ] || fail "the window's recording is no GIF"
  rm "$scratch/empty/run.gif"
fi
mv "$prefix/libexec/emag/libemag-record.so" "$scratch/module.so"
status=0
(cd "$scratch/empty" &&
 "$prefix/bin/emag" --headless --record run.gif --keys "space wait:1500 esc wait:end" "$prefix/share/emag/sample" \
   >../out5.txt 2>../err5.txt) || status=$?
[ "$status" -eq 1 ] || fail "emag --record without the module: exit status $status"
grep -q "^emag: recording needs libemag-record.so" "$scratch/err5.txt" ||
  fail "emag --record without the module said: $(cat "$scratch/err5.txt")"
[ ! -s "$scratch/out5.txt" ] && [ ! -e "$scratch/empty/run.gif" ] ||
  fail "emag --record without the module ran anyway"
(cd "$scratch/empty" &&
 "$prefix/bin/emag" --headless --keys "space wait:1500 esc wait:end" "$prefix/share/emag/sample" \
   >/dev/null 2>&1) ||
  fail "emag without the recording module does not run"
mv "$scratch/module.so" "$prefix/libexec/emag/libemag-record.so"

# An issue named on the command line is read, and the sample is not mentioned.
(cd "$scratch/empty" &&
 "$prefix/bin/emag" --headless --keys "space wait:1500 esc wait:end" "$prefix/share/emag/sample" \
   >../out3.txt 2>../err3.txt) || fail "emag DIR: exit status $?: $(cat "$scratch/err3.txt")"
[ ! -s "$scratch/err3.txt" ] || fail "emag DIR said: $(cat "$scratch/err3.txt")"
grep -q "thanks for reading kronik" "$scratch/out3.txt" || fail "emag DIR did not read the issue"

# A folder that holds an issue is read as it is.
mkdir "$scratch/issue"
: >"$scratch/issue/MISC.DAT"
(cd "$scratch/issue" && "$prefix/bin/emag" --headless --keys "esc wait:end" >/dev/null 2>../err2.txt) ||
  true
! grep -q "sample issue" "$scratch/err2.txt" || fail "the sample opened over a folder with an issue"

# The completion asks the installed programs for their options and commands.
complete_words() {
  local program=$1
  shift
  COMP_WORDS=("$prefix/bin/$program" "$@")
  COMP_CWORD=$(($# ))
  COMPREPLY=()
  "$completer"
  printf '%s\n' "${COMPREPLY[@]}"
}
source "$prefix/share/bash-completion/completions/emag"
source "$prefix/share/bash-completion/completions/emag-dat"
completer=_emag
complete_words emag --max | grep -x -- --max-frames >/dev/null || fail "emag --max does not complete"
complete_words emag --scale "" | grep -x integer >/dev/null || fail "emag --scale values do not complete"
complete_words emag --charset "" | tr '\n' ' ' | grep -x "utf-8 cp437 " >/dev/null ||
  fail "emag --charset gives: $(complete_words emag --charset "" | tr '\n' ' ')"
# After a pack, its issues, as emag names them: taken as text, so a folder named like a
# command substitution runs nothing, and one named like a glob stays one name.
pack=$scratch/pack
for issue in 'issue 1' '$(touch ran)' 'a*b'; do
  mkdir -p "$pack/$issue"
  cp "$prefix/share/emag/sample/"*.dat "$pack/$issue/"
done
(cd "$scratch" &&
 [ "$(complete_words emag --terminal "$pack" "" | sort | tr '\n' '|')" = '$(touch ran)|a*b|issue 1|' ]) ||
  fail "emag PACK gives: $(cd "$scratch" && complete_words emag "$pack" "" | tr '\n' '|')"
[ "$(complete_words emag --cpu 80386 "$pack" iss)" = "issue 1" ] ||
  fail "emag PACK iss gives: $(complete_words emag --cpu 80386 "$pack" iss)"
[ ! -e "$scratch/ran" ] || fail "completing a pack's issues ran a folder's name"
[ -z "$(complete_words emag "$prefix/share/emag/sample" "")" ] ||
  fail "a single issue offers issues: $(complete_words emag "$prefix/share/emag/sample" "")"
completer=_emag_dat
complete_words emag-dat unc | grep -x uncrunch >/dev/null || fail "emag-dat unc does not complete"
[ "$(complete_words emag-dat build --f | sort | tr '\n' ' ')" = "--force --from " ] ||
  fail "emag-dat build --f gives: $(complete_words emag-dat build --f | tr '\n' ' ')"
complete_words emag-dat help ren | grep -x render >/dev/null || fail "emag-dat help ren does not complete"
[ "$(complete_words emag-dat issue "" | tr '\n' ' ')" = "build new " ] ||
  fail "emag-dat issue gives: $(complete_words emag-dat issue "" | tr '\n' ' ')"
complete_words emag-dat issue build --wr | grep -x -- --wrap >/dev/null || fail "emag-dat issue build --wr does not complete"
echo "installed tree: all checks passed"
