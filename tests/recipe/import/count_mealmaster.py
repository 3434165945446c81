#!/usr/bin/env python3
"""Counts the recipes in each Meal-Master file of a folder, independently of the
program's reader: a recipe is a "Title:" line that follows a Meal-Master header line
("-----" or "MMMMM" ... "Meal-Master") with nothing but blank lines between them.
Prints "<file> <count>" per file."""
import os
import re
import sys

HEADER = re.compile(rb'^(-----|MMMMM).*meal-master', re.IGNORECASE)
TITLE = re.compile(rb'^\s*title:', re.IGNORECASE)


def count(data):
    n = 0
    after_header = False
    for line in re.split(rb'\r\n|\n|\r', data.split(b'\x1a')[0]):
        if HEADER.match(line):
            after_header = True
        elif TITLE.match(line) and after_header:
            n += 1
            after_header = False
        elif line.strip():
            after_header = False
    return n


def main():
    folder = sys.argv[1]
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), 'rb') as f:
            print(name, count(f.read()))


if __name__ == '__main__':
    main()
