#!/usr/bin/env python3
"""Writes the data file of a cookbook in the earlier record format, for the converter tests.

Usage: make_earlier_cookbook.py OUT.RWZ

The records follow the earlier layout (offsets in bytes, strings are a length byte and
their full capacity):
    0     4 bytes, 0 in a live record
    4     string[70] name             75   string[15] category
    91    string[15] main ingredient  107  string[3] servings
    111   string[3] recalculate for   115  2 unused bytes
    117   string[70] first notes line
    188   string[70] second notes line (characters 1-60) and yield (61-70)
    259   50 x string[15] quantities
    1059  50 x string[40] ingredient texts
    3109  uint16 directions length     3111 directions bytes
They are stored as variable-length records of 512-byte sections (first section: data in
bytes 0..505, count at 506, next slot at 508; continuation: byte 0 = 1, data 1..505, count
at 506, next at 508) in a data file whose slot 0 is the header (first free slot, free
count, highest slot, record length 512, 4 keys, state 0). One free slot sits between the
records, and the file is laid out exactly as written here, so the test knows every byte.
"""
import struct
import sys

SECTION = 512


def sstr(text, capacity, length=None):
    data = text.encode("cp1252")[:capacity]
    n = len(data) if length is None else length
    return bytes([n]) + data + bytes(capacity - len(data))


def earlier_record(name, category, main, servings, recalc, note1, note2, yield_, quantities,
                   ingredients, directions, stated_length=None, cut_at=None):
    rec = bytearray(4)
    rec += sstr(name, 70) + sstr(category, 15) + sstr(main, 15)
    rec += sstr(servings, 3) + sstr(recalc, 3) + b"\0\0"
    rec += sstr(note1, 70)
    rec += sstr(note2.ljust(60)[:60] + yield_.ljust(10)[:10] if yield_ else note2, 70)
    for i in range(50):
        rec += sstr(quantities[i] if i < len(quantities) else "", 15)
    for i in range(50):
        rec += sstr(ingredients[i] if i < len(ingredients) else "", 40)
    assert len(rec) == 3109, len(rec)
    body = directions.encode("cp1252")
    rec += struct.pack("<H", len(body) if stated_length is None else stated_length) + body
    return bytes(rec[:cut_at] if cut_at else rec)


def sections(record):
    first, rest = record[:SECTION - 6], record[SECTION - 6:]
    out = [first]
    while rest:
        out.append(rest[:SECTION - 7])
        rest = rest[SECTION - 7:]
    return out


def main():
    records = [
        earlier_record("Apple Crisp", "Dessert", "Apples", "6", "12",
                       "From Grandma's kitchen pic=crisp.bmp", "Serve warm with cream", "Pans",
                       ["2 cups", "1/2 cup", "1 tsp"],
                       ["Apples, peeled and sliced", "Butter; melted", "Cinnamon"],
                       "Mix the apples with the butter.\r\nBake at 350 for 40 minutes."),
        None,  # a free slot
        earlier_record("Bean Soup", "Soup", "Beans", "8", "",
                       "Play soup.wav while cooking", "", "",
                       ["%d oz" % (i + 1) for i in range(50)],
                       ["Bean %d: rinsed" % (i + 1) for i in range(50)],
                       "Simmer. " * 12 + "Done.", stated_length=9000),
        earlier_record("Toast", "Breakfast", "Bread", "1", "", "", "", "", [], [], "",
                       cut_at=200),
        earlier_record("Zesty Dip", "Snack", "Cheese", "x", "4", "Party", "", "Bowl",
                       ["1 lb"] * 50, ["Cheese"] * 50, "Stir well. " * 800),
    ]
    slots = []  # (kind, payload, link)
    free_slot = 0
    for rec in records:
        if rec is None:
            slots.append(None)
            free_slot = len(slots)
            continue
        parts = sections(rec)
        start = len(slots) + 1
        for i, part in enumerate(parts):
            link = start + i + 1 if i + 1 < len(parts) else 0
            slots.append((i > 0, part, link))
    out = bytearray(SECTION)
    struct.pack_into("<iiii", out, 0, free_slot, 1, len(slots), SECTION)
    out[16] = 4
    for slot in slots:
        s = bytearray(SECTION)
        if slot is None:
            struct.pack_into("<i", s, 0, -1)
        else:
            continuation, part, link = slot
            at = 1 if continuation else 0
            if continuation:
                s[0] = 1
            s[at:at + len(part)] = part
            struct.pack_into("<Hi", s, SECTION - 6, len(part), link)
        out += s
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
