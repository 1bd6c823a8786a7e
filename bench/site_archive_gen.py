#!/usr/bin/env python3
"""Writes a collection of N issues for bench/site_archive.sh: each issue is the sample issue's
DAT files with an int-art.dat of its own, five articles of generated text, the third of which
holds a phrase found in no other article ("violet WORD harbour", WORD made from the issue's
number). The issues are laid out as an archive has them: a quarter as folders, a quarter as
zips of one issue, a quarter in zip packs of ten and a quarter in folder packs of ten. One
issue in five keeps its manifest beside its DAT files, with the sample's ANSI sources, their
SAUCE records dated by the issue's number, and its articles' text: its pages show the SAUCE
data, and the index newest first has dates to sort.

Usage: site_archive_gen.py EMAG_DAT SAMPLE_DIR OUT N
       site_archive_gen.py EMAG_DAT SAMPLE_DIR OUT --change I   (rewrites issue I's text)
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import zipfile

DATS = ["misc.dat", "intrface.dat", "bbs-pack.dat", "top20.dat", "about.dat"]
WORDS = ("the scene board modem art group release night demo ansi issue letter story reader "
         "sysop upload file party crew music code pixel block shade colour page screen menu "
         "editor column review news charts voting winter summer tape disk node call").split()


def marker(i):
    word = ""
    n = i
    for _ in range(4):
        word += chr(ord("a") + n % 26)
        n //= 26
    return "zq" + word


def phrase(i):
    return f"violet {marker(i)} harbour"


def article_text(rng, i, a, changed):
    lines = []
    for _ in range(60):
        lines.append(" ".join(rng.choice(WORDS) for _ in range(11)))
    if a == 2:
        lines[30] = f"and so we sailed past the {phrase(i)} at dawn"
    if changed:
        lines[5] = "this article was changed after the first build"
    return "\n".join(lines) + "\n"


def int_art(emag_dat, work, i, changed=False):
    """int-art.dat of issue i, and its articles' text by the names a manifest gives them."""
    rng = random.Random(i)
    items = []
    texts = {}
    for a in range(5):
        path = os.path.join(work, f"a{a}.txt")
        texts[f"a{a}.txt"] = article_text(rng, i, a, changed).encode()
        with open(path, "wb") as f:
            f.write(texts[f"a{a}.txt"])
        items.append(f"Article {a + 1}={path}")
    out = os.path.join(work, "int-art.dat")
    subprocess.run([emag_dat, "build", out, *items, "--force", "--wrap"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out, "rb") as f:
        return f.read(), texts


def dated(ans, date):
    """An ANSI file with its SAUCE record's date field set to `date` (CCYYMMDD)."""
    record = len(ans) - 128
    if record < 0 or ans[record:record + 7] != b"SAUCE00":
        return ans
    return ans[:record + 82] + date.encode() + ans[record + 90:]


def sauce_files(sample, i, texts):
    """The manifest and sources of issue i: the sample's, the articles its own."""
    sources = os.path.join(sample, "ans")
    date = f"{1990 + i % 10:04d}{1 + i // 10 % 12:02d}{1 + i // 120 % 28:02d}"
    lines = []
    skip = False
    with open(os.path.join(sources, "issue.txt")) as f:
        for line in f:
            if line.startswith("["):
                skip = line.strip() == "[int-art.dat]"
                if skip:
                    lines.append(line)
                    lines += [f"Article {a + 1} = a{a}.txt\n" for a in range(5)]
            if not skip:
                lines.append(line)
    files = {"issue.txt": "".join(lines).encode(), **texts}
    for name in sorted(os.listdir(sources)):
        if name.endswith(".ans") and name != "header.ans" and not name.startswith("int-art-"):
            with open(os.path.join(sources, name), "rb") as f:
                files[name] = dated(f.read(), date)
    return files


def issue_files(sample, i, art):
    dat, texts = art
    files = {name: open(os.path.join(sample, name), "rb").read() for name in DATS}
    files["int-art.dat"] = dat
    if i % 5 == 0:
        files.update(sauce_files(sample, i, texts))
    return files


def place(out, i):
    """Where issue i goes: (kind, container, folder)."""
    kind = i % 4
    if kind == 0:
        return "folder", os.path.join(out, "folders", f"g{i // 100:02d}", f"mag{i:04d}"), ""
    if kind == 1:
        return "zip", os.path.join(out, "zips", f"mag{i:04d}.zip"), ""
    if kind == 2:
        return "zippack", os.path.join(out, "packs", f"pack{i // 40:03d}.zip"), f"mag{i:04d}"
    return "folderpack", os.path.join(out, "fpacks", f"pack{i // 40:03d}", f"mag{i:04d}"), ""


def write(out, i, files, packs):
    kind, container, folder = place(out, i)
    if kind in ("folder", "folderpack"):
        os.makedirs(container, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(container, name), "wb") as f:
                f.write(data)
    elif kind == "zip":
        os.makedirs(os.path.dirname(container), exist_ok=True)
        with zipfile.ZipFile(container, "w", zipfile.ZIP_DEFLATED) as z:
            for name, data in files.items():
                z.writestr(name, data)
    else:
        packs.setdefault(container, []).append((folder, files))


def main():
    emag_dat, sample, out = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as work:
        if sys.argv[4] == "--change":
            i = int(sys.argv[5])
            if place(out, i)[0] != "folder":
                sys.exit("only an issue kept as a folder is changed")
            write(out, i, issue_files(sample, i, int_art(emag_dat, work, i, changed=True)), {})
            return
        n = int(sys.argv[4])
        shutil.rmtree(out, ignore_errors=True)
        packs = {}
        for i in range(n):
            write(out, i, issue_files(sample, i, int_art(emag_dat, work, i)), packs)
        for container, issues in packs.items():
            os.makedirs(os.path.dirname(container), exist_ok=True)
            with zipfile.ZipFile(container, "w", zipfile.ZIP_DEFLATED) as z:
                for folder, files in issues:
                    for name, data in files.items():
                        z.writestr(f"{folder}/{name}", data)


if __name__ == "__main__":
    main()
