#!/usr/bin/env python3
"""Reads an HTML page as a browser would and tells what its parser would have to mend.

Usage: html_check.py PAGE

The page is decoded with the charset its meta tag declares (no declaration is an error)
and fed to Python's html.parser. A small tree builder follows the tags and reports, one
"error: ..." line each: an end tag that closes nothing open, an element closed across
another that is still open, a table or row holding anything but its rows and cells (text
included), and elements left open at the end. Elements whose end tag may be left out
(p, td, tr, ...) close where HTML closes them. It prints "charset: NAME" and
"title: TEXT" as found. Exit status 0 when no error was found, 1 otherwise.
"""
import re
import sys
from html.parser import HTMLParser

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"}
# Elements whose end tag may be left out, and what ends them implicitly.
OPTIONAL_END = {"p", "li", "td", "th", "tr", "tbody", "thead", "tfoot", "option", "html", "head", "body"}
# Start tags that close an open paragraph.
CLOSES_P = {"address", "blockquote", "center", "div", "dl", "fieldset", "form", "h1", "h2", "h3", "h4", "h5", "h6",
            "hr", "menu", "ol", "p", "pre", "table", "ul"}
TABLE_CHILDREN = {"tr", "tbody", "thead", "tfoot", "caption", "colgroup", "col"}
ROW_CHILDREN = {"td", "th"}


class Checker(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.errors = []
        self.title = None
        self.in_title = False

    def error_at(self, text):
        line, col = self.getpos()
        self.errors.append(f"error: line {line}: {text}")

    def close_to(self, tag):
        while self.stack and self.stack[-1] != tag:
            self.stack.pop()
        if self.stack:
            self.stack.pop()

    def handle_starttag(self, tag, attrs):
        top = self.stack[-1] if self.stack else None
        if tag in CLOSES_P and "p" in self.stack[-1:]:
            self.stack.pop()
            top = self.stack[-1] if self.stack else None
        if tag in ROW_CHILDREN and top in ROW_CHILDREN:
            self.stack.pop()
            top = self.stack[-1] if self.stack else None
        if tag == "tr":
            while top in ROW_CHILDREN or top == "tr":
                self.stack.pop()
                top = self.stack[-1] if self.stack else None
        if top in ("table", "tbody", "thead", "tfoot") and tag not in TABLE_CHILDREN:
            self.error_at(f"<{tag}> inside <{top}>")
        elif top == "tr" and tag not in ROW_CHILDREN:
            self.error_at(f"<{tag}> inside <tr>")
        if tag == "title":
            self.in_title = True
            self.title = ""
        if tag not in VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID and self.stack and self.stack[-1] == tag:
            self.stack.pop()

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if tag == "title":
            self.in_title = False
        if tag not in self.stack:
            if tag != "p":  # "</p>" with none open stands for an empty paragraph
                self.error_at(f"</{tag}> closes nothing open")
            return
        above = self.stack[len(self.stack) - 1 - self.stack[::-1].index(tag) + 1:]
        left_open = [t for t in above if t not in OPTIONAL_END]
        if left_open:
            self.error_at(f"</{tag}> closes across <{left_open[-1]}>")
        self.close_to(tag)

    def handle_data(self, data):
        if self.in_title:
            self.title += data
        top = self.stack[-1] if self.stack else None
        if data.strip() and top in ("table", "tbody", "thead", "tfoot", "tr"):
            self.error_at(f"text {data.strip()[:30]!r} inside <{top}>")

    def finish(self):
        self.close()
        for tag in self.stack:
            if tag not in OPTIONAL_END:
                self.errors.append(f"error: <{tag}> left open")


def declared_charset(raw):
    head = raw[:4096].decode("ascii", errors="replace")
    found = re.search(r"<meta[^>]+charset=[\"']?([A-Za-z0-9_-]+)", head, re.IGNORECASE)
    return found.group(1) if found else None


def main():
    raw = open(sys.argv[1], "rb").read()
    charset = declared_charset(raw)
    checker = Checker()
    if charset is None:
        checker.errors.append("error: no charset declared")
        charset = "windows-1252"
    print(f"charset: {charset}")
    checker.feed(raw.decode(charset))
    checker.finish()
    if checker.title is not None:
        print(f"title: {checker.title.strip()}")
    for line in checker.errors:
        print(line)
    return 1 if checker.errors else 0


if __name__ == "__main__":
    sys.exit(main())
