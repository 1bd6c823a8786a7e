#!/usr/bin/env bash
# `emag-dat grep` against GNU grep (`grep -r -E` over the `emag-dat text --all` dumps of the same
# files), whole processes, for six patterns over 1,000 DAT files and over 100, in two kinds of
# files: one where the patterns match rarely (the time is the scan) and one where they match
# often (the output counts too). Each pair of commands runs alternately; the medians are
# compared. Prints every figure and PASS or FAIL for the goal: emag-dat at most 1.5 times GNU
# grep's time on every pattern, in every kind and size.
# Usage: bench/emag_dat_grep.sh [BUILD_DIR] [RUNS]   (defaults: build-release, 11)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-release}
runs=${2:-11}

source bench/common.sh
release_build "$build_dir" -- emag-dat sample_issue
emag_dat=$(realpath "$build_dir/tools/emag-dat/emag-dat")
sample=$build_dir/sample

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The files: records of the sample issue's own (art and articles in their colours) among records
# of generated text, lines of words in changing colours with a rule of box-drawing characters
# now and then. In the rare kind the words the patterns look for are each put in about one
# generated row in 4,000; in the frequent kind they are words like any other, and a row in
# five starts with "The". Both kinds have the same rows otherwise, in 1,000 files of 4 to 12
# records of 20 to 160 rows, ten files a folder; the 100 files are the first ten folders.
python3 - "$sample" "$work" <<'PY'
import os, random, shutil, struct, sys

sample, work = sys.argv[1], sys.argv[2]
ROW = 160

def records_of(path):
    data, at, out = open(path, "rb").read(), 0, []
    while at + 24 <= len(data):
        length = struct.unpack_from("<i", data, at + 20)[0]
        if length < 0 or at + 24 + length > len(data):
            break
        payload = data[at + 24:at + 24 + length]
        out.append(payload[:len(payload) // ROW * ROW])
        at += 24 + length
    return out

sample_records = [r for name in sorted(os.listdir(sample)) if name.endswith(".dat")
                  for r in records_of(os.path.join(sample, name)) if r]

common_words = ("the a an and of to in on art text screen colour issue group menu reader font "
                "block scroll page line night call upload download ansi logo member release "
                "fast slow drawn written caf\x82 na\x8bve r\x82sum\x82 drawing reading "
                "scrolling shading calling").split()
target_words = ("modem", "sysop", "SysOp", "board", "pack ansi new", "pack logo old")
colours = (0x07, 0x0F, 0x0B, 0x1E, 0x4F, 0x5F, 0x0A, 0x0C)

def text_row(rng, frequent):
    if rng.random() < 0.06:
        chars = [0xC4] * rng.randint(20, 78)
    elif rng.random() < 0.08:
        chars = []
    else:
        words, width = [], rng.randint(30, 76)
        start = frequent and rng.random() < 0.2
        while len(" ".join(words)) < width:
            if frequent and rng.random() < 0.12:
                words.append(rng.choice(target_words))
            else:
                words.append(rng.choice(common_words))
        if not frequent and rng.random() < 1 / 4000:
            words.insert(rng.randrange(len(words)), rng.choice(target_words))
        if (start or (not frequent and rng.random() < 1 / 4000)) and words:
            words[0] = "The"
        indent = " " * rng.randint(0, 6)
        chars = list((indent + " ".join(words))[:78].encode("latin-1"))
    chars += [0x20] * (80 - len(chars))
    out, attr = bytearray(), rng.choice(colours)
    for c in chars:
        if rng.random() < 0.02:
            attr = rng.choice(colours)
        out += bytes((c, attr))
    return bytes(out)

def make(kind, frequent):
    rng = random.Random(27)  # the same layout for both kinds
    text_rng = random.Random(1 if frequent else 2)
    root = os.path.join(work, "dat1000-" + kind)
    for n in range(1000):
        folder = os.path.join(root, "issue%02d" % (n // 10))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "file%04d.dat" % n), "wb") as f:
            for r in range(rng.randint(4, 12)):
                if rng.random() < 0.15:
                    payload = rng.choice(sample_records)
                else:
                    payload = b"".join(text_row(text_rng, frequent)
                                       for _ in range(rng.randint(20, 160)))
                title = ("item %d" % (r + 1)).encode()
                f.write(bytes([len(title)]) + title.ljust(19, b"\0"))
                f.write(struct.pack("<i", len(payload)) + payload)
    small = os.path.join(work, "dat100-" + kind)
    os.makedirs(small)
    for n in range(10):
        shutil.copytree(os.path.join(root, "issue%02d" % n), os.path.join(small, "issue%02d" % n))

make("rare", False)
make("frequent", True)
PY
for tree in "$work"/dat*; do
  (cd "$tree" && find . -name '*.dat' | while read -r f; do
    mkdir -p "$work/txt${tree#"$work"/dat}/$(dirname "$f")"
    "$emag_dat" text --all "$f" >"$work/txt${tree#"$work"/dat}/${f%.dat}.txt"
  done)
done

# Each case runs both commands RUNS times, alternately (the first of a pair changes from run to
# run), output to a file: GNU grep stops at its first match when it writes to /dev/null.
export LC_ALL=C.UTF-8
python3 - "$emag_dat" "$work" "$runs" >"$work/results" <<'PY'
import statistics, subprocess, sys, time

emag_dat, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
patterns = [
    ("literal", ["modem"]),
    ("-i", ["-i", "sysop"]),
    ("alternation", ["board|pack [a-z]+ (new|old)"]),
    ("-c anchored", ["-c", "^ +The"]),
    ("-l no match", ["-l", "quixotry"]),
    ("frequent the", ["the"]),
]

def timed(command):
    with open(work + "/out", "wb") as out:
        start = time.perf_counter()
        subprocess.run(command, stdout=out, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
    with open(work + "/out", "rb") as out:
        return elapsed * 1000, out.read().count(b"\n")

for kind in ("rare", "frequent"):
    for files in (1000, 100):
        for label, args in patterns:
            emag = [emag_dat, "grep"] + args + ["%s/dat%d-%s" % (work, files, kind)]
            grep = ["grep", "-r", "-E"] + args + ["%s/txt%d-%s" % (work, files, kind)]
            emag_ms, grep_ms = [], []
            for i in range(runs):
                for name in (("emag", "grep") if i % 2 == 0 else ("grep", "emag")):
                    ms, lines = timed(emag if name == "emag" else grep)
                    if name == "emag":
                        emag_ms.append(ms)
                        emag_lines = lines
                    else:
                        grep_ms.append(ms)
                        grep_lines = lines
            print(kind, files, label.replace(" ", "_"), statistics.median(emag_ms),
                  statistics.median(grep_ms), emag_lines, grep_lines)
PY

echo "emag-dat grep against GNU grep -r -E over the same text, medians of $runs alternated runs:"
printf '  %-9s %5s  %-15s %10s %10s %7s %9s %9s\n' kind files pattern emag-dat "GNU grep" ratio \
  "lines" "(grep)"
while read -r kind files label emag_ms grep_ms emag_lines grep_lines; do
  ratio=$(python3 -c "print(f'{$emag_ms / $grep_ms:.2f}')")
  printf '  %-9s %5d  %-15s %7.1f ms %7.1f ms %6sx %9d %9d  %s\n' "$kind" "$files" "${label//_/ }" \
    "$emag_ms" "$grep_ms" "$ratio" "$emag_lines" "$grep_lines" "$(verdict "$ratio <= 1.5")"
done <"$work/results"
echo "goal: emag-dat at most 1.5 times GNU grep on every pattern, rare and frequent, 1000 and 100 files"
exit $status
