#!/usr/bin/env python3
"""Writes the fuzz targets' first inputs, for those that read a structure a fuzzer would take
long to find by itself: archives holding an issue or a pack, frame files with a header, and the
key sequences of common terminals. Each target's inputs go to OUT/TARGET/.
    make_seeds.py OUT"""
import io
import os
import sys
import tarfile
import zipfile

DAT_NAMES = ["misc.dat", "intrface.dat", "int-art.dat", "bbs-pack.dat", "top20.dat", "about.dat"]
FRAME = (b"menu1 = Intro\nhint = |0Fpress |0Aenter\nheader = head.ans\ntitle = article\n"
         b"legend = 0%.....50%.....100%....\nclosing1 = bye\nclosing2 = see you\n# a note\n")
HEADER = b"\x1b[0;1;33mkronik\x1b[0m\r\n\x1b[44m  issue  \x1b[0m\r\n"


def issue_files(folder, names=DAT_NAMES):
    files = {f"{folder}{name}": f"{name} of {folder or 'the top'}".encode() for name in names}
    files[f"{folder}frame.ini"] = FRAME
    files[f"{folder}head.ans"] = HEADER
    return files


def zip_of(files, method=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as archive:
        for name, data in files.items():
            archive.writestr(zipfile.ZipInfo(name, date_time=(1995, 6, 1, 0, 0, 0)), data,
                             compress_type=method)
    return out.getvalue()


def tar_of(files, mode):
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode=mode, format=tarfile.USTAR_FORMAT) as archive:
        for name, data in files.items():
            info = tarfile.TarInfo(name)
            info.size = len(data)
            info.mtime = 0
            archive.addfile(info, io.BytesIO(data))
    return out.getvalue()


def main():
    out = sys.argv[1]
    one = issue_files("")
    nested = issue_files("Issue/")
    pack = {**issue_files("issueA/", DAT_NAMES[:3]), **issue_files("issueB/")}
    case_pack = {**issue_files("a/"), **issue_files("A/"), **issue_files("Issue/old/")}
    dos = {name.replace("/", "\\").upper(): data for name, data in nested.items()}
    archives = {
        "one.zip": zip_of(one),
        "stored.zip": zip_of(nested, zipfile.ZIP_STORED),
        "pack.zip": zip_of(pack),
        "case.zip": zip_of(case_pack),
        "dos.zip": zip_of(dos),
    }
    seeds = {
        "zip": archives,
        "archive": {
            **archives,
            "one.tar": tar_of(one, "w"),
            "pack.tar.gz": tar_of(pack, "w:gz"),
            "nested.tar.bz2": tar_of(nested, "w:bz2"),
            "case.tar.xz": tar_of(case_pack, "w:xz"),
        },
        "frame": {
            "full.ini": FRAME + b"\0" + HEADER,
            "missing-header.ini": FRAME,
            "crlf.ini": b"\xef\xbb\xbf" + FRAME.replace(b"\n", b"\r\n") + b"\0" + HEADER,
        },
        # The first byte picks the terminal type, UTF-8 and the size of the pieces.
        "keys": {
            "xterm": b"\x08\x1b[A\x1b[1;5B\x1bOP\x1b[15~\x1b[200~x\x1b[201~\r\n\x1bx\x03\x11\t",
            "vt100": b"\x13\x1bOA\x1bOD\r\x00\x7f\x1b\x1b",
            "linux": b"\x2a\x1b[[A\x1b[1~\x1b[4~\xc3\xa9\xe2\x82\xac",
        },
    }
    for target, files in seeds.items():
        os.makedirs(os.path.join(out, target), exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(out, target, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
