#!/usr/bin/env python3
"""Writes a man page in scdoc's source form from a template and a program's own help.

    make_man.py TEMPLATE OUT PROGRAM

In TEMPLATE, a line "@HELP ARGS...@" becomes the help that "PROGRAM ARGS..." prints, and a
line "@COMMANDS@" becomes one subsection per command that "PROGRAM help" lists, each with what
"PROGRAM help COMMAND" prints. So the page says what the program says, option for option.

Help text is read in the shape both programs print it: "usage:" lines, paragraphs, a heading
line that ends in ":", and indented "TERM  description" rows whose description may go on in
further lines indented to the same column.
"""
import re
import subprocess
import sys

ROW = re.compile(r"^( {2,})(\S(?:\S| (?! ))*)( {2,})(\S.*)$")


def escape(text):
    return re.sub(r"([\\*_])", r"\\\1", text)


def run(program, args):
    done = subprocess.run([program] + args, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"{program} {' '.join(args)}: exit status {done.returncode}: {done.stderr}")
    return done.stdout


def paragraph_then_heading(lines, number):
    """Whether lines[number] opens a bracket that a later line closes with "):", as a heading
    too long for one line does: "The terminal (also ... and" then "output are a terminal):"."""
    first = lines[number]
    if first.count("(") <= first.count(")"):
        return False
    for line in lines[number + 1:]:
        if not line.strip() or line.startswith(" "):
            return False
        if line.endswith("):"):
            return True
    return False


def convert(text, heading="##", usage=True):
    out = []
    paragraph = []
    row_column = None  # where the open row's description starts, for its continuation lines
    term_indent = None  # the indentation of a lone term whose description may follow

    def flush():
        nonlocal paragraph
        if paragraph:
            out.append(" ".join(paragraph))
            out.append("")
            paragraph = []

    lines_in = text.splitlines()
    for number, line in enumerate(lines_in):
        indent = len(line) - len(line.lstrip(" "))
        if row_column is not None and line.strip() and indent == row_column:
            out[-1] += " " + escape(line.strip())
            continue
        # A term too long for its column has its description on the next line, indented
        # deeper: "  --scale sharp|integer|smooth" then "      whole factors ...".
        if term_indent is not None and line.strip() and indent > term_indent and \
                not ROW.match(line):
            out[-1] = "\t" + escape(line.strip())
            row_column = indent
            term_indent = None
            continue
        row_column = None
        term_indent = None
        match = ROW.match(line)
        if not line.strip():
            flush()
        elif not line.startswith(" ") and paragraph_then_heading(lines_in, number) and heading:
            # A heading too long for one line: its first lines are gathered until the one
            # that ends in ":".
            paragraph.append(line.strip())
            continue
        elif re.match(r"^\s*usage:", line, re.IGNORECASE) or \
                (out and out[-1].endswith("++") and line.startswith(" ") and not match):
            flush()
            if not usage:
                continue
            synopsis = re.sub(r"^\s*usage:\s*", "", line, flags=re.IGNORECASE).strip()
            out.append(escape(synopsis) + "++")
        elif not line.startswith(" ") and line.endswith(":") and heading:
            title = " ".join(paragraph + [line.strip()])[:-1]
            paragraph = []
            flush()
            # "Script words (case-insensitive; ...)": the name is the heading, what the
            # brackets hold a paragraph under it.
            aside = ""
            bracket = re.match(r"^(.*?) \((.*)\)$", title)
            if bracket:
                title, aside = bracket.group(1), bracket.group(2)
            out.append(f"{heading} {escape(title).upper()}")
            out.append("")
            if aside:
                out.append(escape(aside[0].upper() + aside[1:]) + ".")
                out.append("")
        elif match:
            flush()
            out.append("*" + escape(match.group(2)) + "*")
            out.append("\t" + escape(match.group(4)))
            row_column = len(match.group(1)) + len(match.group(2)) + len(match.group(3))
        elif line.startswith(" "):
            flush()
            out.append("*" + escape(line.strip()) + "*")
            out.append("")
            term_indent = indent
        else:
            paragraph.append(escape(line.strip()))
    flush()
    # Close each usage block and each row with a blank line, as scdoc wants.
    lines = []
    for i, line in enumerate(out):
        lines.append(line)
        after = out[i + 1] if i + 1 < len(out) else ""
        if line.startswith("\t") and after:
            lines.append("")
        if line.endswith("++") and not after.endswith("++"):
            lines[-1] = line[:-2]
            if after:
                lines.append("")
    return "\n".join(lines).strip("\n") + "\n"


def commands(program):
    overview = run(program, ["help"])
    names = []
    listing = False
    for line in overview.splitlines():
        if line.strip().lower() == "commands:":
            listing = True
        elif listing and line.startswith("  "):
            names.append(line.split()[0])
        elif listing and not line.strip():
            break
    if not names:
        sys.exit(f"{program} help lists no commands")
    parts = []
    for name in names:
        parts.append(f"## {name.upper()}\n\n" + convert(run(program, ["help", name]), heading=""))
    return "\n".join(parts)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: make_man.py TEMPLATE OUT PROGRAM")
    template, out_path, program = sys.argv[1:]
    page = []
    with open(template, encoding="utf-8") as f:
        for line in f:
            stripped = line.strip()
            if stripped == "@COMMANDS@":
                page.append(commands(program))
            elif stripped.startswith("@HELP") and stripped.endswith("@"):
                args = stripped[len("@HELP"):-1].split()
                page.append(convert(run(program, args), usage=False))
            else:
                page.append(line.rstrip("\n") + "\n")
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("".join(page))


if __name__ == "__main__":
    main()
