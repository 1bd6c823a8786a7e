#!/usr/bin/env python3
"""Makes the static site of an issue with emag-dat and checks it as a browser and a web server
would meet it: every page is well-formed HTML of the elements the site uses, every link and
picture resolves to a file inside the folder, nothing is fetched from elsewhere, the reader
link finds the issue's DAT files, and each item page's text is what `emag-dat text` writes
for its record. With MANIFEST_DIR, the folder of an issue's manifest and its art, the issue is
built beside its manifest, as `emag-dat issue new` lays one out, and every item page must show
its source's SAUCE data.

Usage: site_check.py EMAG_DAT ISSUE_DIR
       site_check.py EMAG_DAT - MANIFEST_DIR
"""
import shutil
import html.parser
import os
import re
import subprocess
import sys
import tempfile
import urllib.parse

VOID = {"meta", "link", "img", "br"}
INLINE = {"a", "span", "i", "small", "img", "time", "br"}
KNOWN = VOID | INLINE | {"html", "head", "title", "body", "header", "main", "nav", "section",
                         "h1", "h2", "p", "ul", "li", "pre", "dl", "dt", "dd"}
ENTITIES = {"amp", "lt", "gt", "quot", "middot"}
ATTRIBUTE = re.compile(r'\s+([a-z][a-z-]*)="([^"<>]*)"')


class PageError(Exception):
    pass


class StrictPage(html.parser.HTMLParser):
    """A checker stricter than browsers: known elements only, every non-void element closed in
    order, attributes quoted and not repeated, inline elements holding only inline ones, the
    document in its standard shape."""

    def __init__(self):
        super().__init__(convert_charrefs=False)
        self.stack = []
        self.seen_doctype = False
        self.links = []  # (tag, attribute, url)
        self.ids = set()
        self.pre_text = None  # the text of <pre class="screen">, as a browser's DOM holds it
        self.in_pre = False
        self.pre_start = False
        self.charset = False
        self.title = ""

    def fail(self, message):
        line, column = self.getpos()
        raise PageError(f"line {line}, column {column + 1}: {message}")

    def handle_decl(self, decl):
        if decl.lower() != "doctype html" or self.seen_doctype or self.stack:
            self.fail(f"unexpected declaration <!{decl}>")
        self.seen_doctype = True

    def handle_starttag(self, tag, attrs):
        if not self.seen_doctype:
            self.fail("no <!DOCTYPE html> before the first element")
        if tag not in KNOWN:
            self.fail(f"unknown element <{tag}>")
        raw = self.get_starttag_text()
        body = raw[len(tag) + 1:-1]
        names = [m.group(1) for m in ATTRIBUTE.finditer(body)]
        if ATTRIBUTE.sub("", body).strip():
            self.fail(f"an attribute not written as name=\"value\" in {raw}")
        if len(names) != len(set(names)):
            self.fail(f"a repeated attribute in {raw}")
        parent = self.stack[-1] if self.stack else None
        expected_parent = {"html": None, "head": "html", "body": "html", "li": "ul",
                           "meta": "head", "link": "head", "title": "head", "dt": "dl",
                           "dd": "dl"}
        if tag in expected_parent and parent != expected_parent[tag]:
            self.fail(f"<{tag}> inside <{parent}>")
        if parent in INLINE and tag not in INLINE:
            self.fail(f"block <{tag}> inside inline <{parent}>")
        if parent == "html" and tag not in ("head", "body"):
            self.fail(f"<{tag}> directly in <html>")
        if tag == "a" and "a" in self.stack:
            self.fail("a link inside a link")
        if "pre" in self.stack and tag not in ("span", "i"):
            self.fail(f"<{tag}> inside <pre>")
        values = dict(attrs)
        if tag == "html" and not values.get("lang"):
            self.fail("<html> without lang")
        if tag == "meta" and values.get("charset", "").lower() == "utf-8":
            self.charset = True
        if tag == "img":
            for needed in ("src", "alt", "width", "height"):
                if needed not in values:
                    self.fail(f"<img> without {needed}")
        if "id" in values:
            if values["id"] in self.ids:
                self.fail(f"id {values['id']} twice")
            self.ids.add(values["id"])
        for attribute in ("href", "src"):
            if attribute in values:
                self.links.append((tag, attribute, values[attribute]))
        if tag == "pre" and "screen" in (values.get("class") or "").split():
            if self.pre_text is not None:
                self.fail("two screens on one page")
            self.in_pre, self.pre_start, self.pre_text = True, True, ""
        if tag not in VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.fail(f"<{tag} /> written as self-closing")

    def handle_endtag(self, tag):
        if tag in VOID:
            self.fail(f"end tag of the void element <{tag}>")
        if not self.stack or self.stack[-1] != tag:
            self.fail(f"</{tag}> closes {self.stack[-1] if self.stack else 'nothing'}")
        self.stack.pop()
        if tag == "pre":
            self.in_pre = False

    def handle_data(self, data):
        if not data:
            return
        if self.stack and self.stack[-1] == "title":
            self.title += data
        if not self.stack or self.stack[-1] in ("html", "head"):
            if data.strip():
                self.fail(f"text {data.strip()[:20]!r} outside the body")
        if self.in_pre:
            # A line break right after <pre> is not part of its text.
            if self.pre_start and data.startswith("\n"):
                data = data[1:]
            self.pre_start = False
            self.pre_text += data

    def handle_entityref(self, name):
        if name not in ENTITIES:
            self.fail(f"unknown entity &{name};")
        if self.in_pre:
            self.pre_start = False
            self.pre_text += html.unescape(f"&{name};")

    def handle_charref(self, name):
        self.fail(f"character reference &#{name}; (the pages are UTF-8)")

    def handle_comment(self, data):
        self.fail("a comment")

    def close(self):
        super().close()
        if self.stack:
            self.fail(f"<{self.stack[-1]}> is never closed")
        if not self.charset:
            self.fail("no <meta charset=\"utf-8\">")
        if not self.title.strip():
            self.fail("no title")


def resolve(site, page, url):
    """The file inside `site` that `url` on `page` names, or an error message."""
    if re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", url) or url.startswith("/"):
        return None, f"{url} is not relative"
    parts = urllib.parse.urlsplit(url)
    target = os.path.normpath(os.path.join(os.path.dirname(page),
                                           urllib.parse.unquote(parts.path)))
    if os.path.commonpath([site, target]) != site:
        return None, f"{url} leads out of the site"
    if not os.path.exists(target):
        return None, f"{url} names nothing ({os.path.relpath(target, site)})"
    return target, parts


def main():
    emag_dat, issue = sys.argv[1], os.path.abspath(sys.argv[2])
    manifest_dir = sys.argv[3] if len(sys.argv) > 3 else None
    problems = []
    with tempfile.TemporaryDirectory(prefix="emag-site-test-") as work:
        if manifest_dir:
            issue = os.path.join(work, "issue")
            shutil.copytree(manifest_dir, issue)
            built = subprocess.run([emag_dat, "issue", "build", os.path.join(issue, "issue.txt")],
                                   capture_output=True, text=True)
            if built.returncode != 0:
                sys.exit(f"emag-dat issue build failed ({built.returncode}): {built.stderr}")
        reader = os.path.join(work, "built-reader")
        os.makedirs(os.path.join(reader, "lib"))
        with open(os.path.join(reader, "index.html"), "w") as f:
            f.write("<!DOCTYPE html><title>reader</title>")
        with open(os.path.join(reader, "lib", "reader.js"), "w") as f:
            f.write("// the reader\n")
        site = os.path.join(work, "site")
        run = subprocess.run([emag_dat, "site", issue, "-o", site, "--with-reader", reader],
                             capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"emag-dat site failed ({run.returncode}): {run.stderr}")

        pages = []
        for folder, _, files in os.walk(site):
            if os.path.relpath(folder, site).startswith("reader"):
                continue
            pages += [os.path.join(folder, f) for f in files if f.endswith(".html")]
        if os.path.join(site, "index.html") not in pages:
            problems.append("no index.html")
        items = [p for p in pages if os.path.dirname(p) == os.path.join(site, "items")]
        if not items:
            problems.append("no item pages")

        for page in sorted(pages):
            name = os.path.relpath(page, site)
            with open(page, encoding="utf-8") as f:
                source = f.read()
            checker = StrictPage()
            try:
                checker.feed(source)
                checker.close()
            except PageError as e:
                problems.append(f"{name}: {e}")
                continue
            for tag, attribute, url in checker.links:
                if tag == "link" and url == "data:,":
                    continue  # the icon that asks for none
                target, parts = resolve(site, page, url)
                if target is None:
                    problems.append(f"{name}: <{tag} {attribute}>: {parts}")
                    continue
                issue_url = urllib.parse.parse_qs(parts.query).get("issue")
                if issue_url:
                    found, message = resolve(site, target, issue_url[0])
                    if found is None or not os.path.isfile(os.path.join(found, "int-art.dat")):
                        problems.append(f"{name}: the reader link's issue: {message}")

            match = re.fullmatch(r"(.+)-(\d+)\.html", os.path.basename(page))
            if match and os.path.dirname(page).endswith("items"):
                dat = os.path.join(site, "issue", match.group(1) + ".dat")
                text = subprocess.run([emag_dat, "text", dat, match.group(2)],
                                      capture_output=True, text=True, encoding="utf-8")
                if text.returncode != 0:
                    problems.append(f"{name}: emag-dat text failed: {text.stderr}")
                elif checker.pre_text != text.stdout:
                    problems.append(f"{name}: the page's text is not what emag-dat text writes")
                if manifest_dir and '<section class="sauce"' not in source:
                    problems.append(f"{name}: no SAUCE data from its source")

        with open(os.path.join(site, "emag.css"), encoding="utf-8") as f:
            if "url(" in f.read():
                problems.append("emag.css fetches something")
        if not os.path.isfile(os.path.join(site, "reader", "lib", "reader.js")):
            problems.append("--with-reader did not copy the reader's files")

    for p in problems:
        print(p)
    print(f"{len(pages)} pages checked, {len(problems)} problems")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
