#!/usr/bin/env python3
"""An independent reader of report files, written from the layout tables alone.

Walks the header, then the pages along their next-page links, decoding every record by its
operand list; prints one line per page: "page <n> records=<count> texts=<t1>|<t2>|..." after a
first line "pages <count> title=<title>". Exits 1 with a message on anything it cannot read.
"""
import struct
import sys

OPERANDS = {
    1: "pppp", 2: "grrL", 3: "pppp", 4: "rLr", 5: "gp", 6: "r", 7: "pp", 8: "r", 9: "pLL",
    10: "r", 11: "p", 12: "p", 13: "pppp", 14: "poly", 15: "poly", 16: "gpSS", 17: "gpp",
    18: "pp", 19: "pp", 20: "ppSS", 21: "gr", 22: "rps", 23: "SsS", 24: "SsS", 25: "SsS",
    26: "B", 27: "L", 28: "S", 29: "S", 30: "s", 31: "blob", 32: "SsSS", 33: "SsSS", 34: "B",
    35: "B", 41: "L", 42: "B", 43: "bitmapflag", 51: "s", 52: "L", 53: "B", 54: "SS", 55: "B",
    56: "B", 57: "B", 58: "B", 59: "B", 60: "B", 61: "W", 62: "B", 63: "B", 71: "L", 72: "B",
    73: "B", 74: "S", 83: "SSS", 84: "", 85: "", 86: "", 87: "B", 88: "s",
}


class Reader:
    def __init__(self, data):
        self.d = data
        self.i = 0

    def take(self, n):
        if self.i + n > len(self.d):
            raise ValueError("past the end at %d" % self.i)
        b = self.d[self.i:self.i + n]
        self.i += n
        return b

    def byte(self):
        return self.take(1)[0]

    def word(self):
        return struct.unpack("<h", self.take(2))[0]

    def long(self):
        return struct.unpack("<i", self.take(4))[0]

    def single(self):
        return struct.unpack("<f", self.take(4))[0]

    def string(self):
        n = self.byte()
        if n >= 0xC0:
            n = ((n & 0x3F) << 8) | self.byte()
        return self.take(n).decode("cp1252", "replace")

    def graphic(self):
        kind = self.byte()
        n = self.long()
        if kind < 128:
            self.take(n)


def main(path):
    r = Reader(open(path, "rb").read())
    if r.byte() != ord("Z"):
        raise ValueError("not a version-word report file")
    r.word()
    title = r.string()
    pages = r.word()
    r.take(2 + 2 + 4 * 6 + 1 + 2 + 1 + 1 + 2 * 4)
    r.string()
    print("pages %d title=%s" % (pages, title))
    offset = r.i
    previous = 0
    seen = 0
    while offset:
        r.i = offset
        if r.byte() != ord("P"):
            raise ValueError("no page start at %d" % offset)
        prev, nxt, number = r.long(), r.long(), r.word()
        if prev != previous:
            raise ValueError("page %d: previous link %d, expected %d" % (number, prev, previous))
        if nxt and nxt <= offset:
            raise ValueError("page %d: next link %d does not lead forward" % (number, nxt))
        r.single()
        r.single()
        records, texts = 0, []
        while True:
            code = r.byte()
            if code == ord("R"):
                break
            ops = OPERANDS.get(code)
            if ops is None:
                raise ValueError("unknown code %d at %d" % (code, r.i - 1))
            records += 1
            if ops == "poly":
                k = r.word()
                r.take((k + 1) * 8)
            elif ops == "blob":
                r.take(r.long())
            elif ops == "bitmapflag":
                if r.byte() == 1:
                    r.graphic()
            else:
                for o in ops:
                    if o == "p":
                        r.take(8)
                    elif o == "r":
                        r.take(16)
                    elif o in "SL":
                        r.take(4)
                    elif o == "W":
                        r.take(2)
                    elif o == "B":
                        r.take(1)
                    elif o == "g":
                        r.graphic()
                    elif o == "s":
                        s = r.string()
                        if code in (22, 23, 24, 25, 32, 33):
                            texts.append(s)
        print("page %d records=%d texts=%s" % (number, records, "|".join(texts)))
        seen += 1
        previous = offset
        if nxt and r.i != nxt:
            raise ValueError("page %d ends at %d but the next starts at %d" % (number, r.i, nxt))
        offset = nxt
    if seen != pages:
        raise ValueError("header says %d pages, links lead through %d" % (pages, seen))
    if r.i != len(r.d):
        raise ValueError("%d bytes after the last page" % (len(r.d) - r.i))


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except ValueError as e:
        print("error: %s" % e)
        sys.exit(1)
