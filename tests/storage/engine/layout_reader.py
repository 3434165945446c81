#!/usr/bin/env python3
"""Reads a fileblock's data and index files from their byte layout alone and prints
what they hold; exits 1 when a byte breaks the layout (unused bytes must be zero)."""
import struct
import sys

def fail(msg):
    print("LAYOUT ERROR: " + msg)
    sys.exit(1)

def main(data_path, index_path):
    data = open(data_path, "rb").read()
    first_free, free, highest, reclen, nkeys_word, state = struct.unpack_from("<iiiiIB", data, 0)
    nkeys = nkeys_word & 0xFF
    if nkeys_word >> 8:
        fail("key count bytes 17..19 not zero")
    if len(data) != (highest + 1) * reclen:
        fail("data size %d, expected %d" % (len(data), (highest + 1) * reclen))
    # A slot of at least 28 bytes holds the generation at 24; the rest is zero.
    generation = struct.unpack_from("<I", data, 24)[0] if reclen >= 28 else None
    if any(data[21:24] if reclen >= 28 else data[21:reclen]) or any(data[28:reclen]):
        fail("header slot tail not zero")
    print("data first_free=%d free=%d highest=%d reclen=%d keys=%d state=%d"
          % (first_free, free, highest, reclen, nkeys, state))
    chain, slot = [], first_free
    while slot != -1:
        chain.append(slot)
        off = slot * reclen
        (slot,) = struct.unpack_from("<i", data, off)
        if any(data[off + 4: off + reclen]):
            fail("free slot %d not zero after its link" % chain[-1])
        if len(chain) > highest:
            fail("free chain loops")
    print("free_chain=" + ",".join(map(str, chain)))
    used = [r for r in range(1, highest + 1) if struct.unpack_from("<i", data, r * reclen)[0] == 0]
    print("records=" + ",".join(map(str, used)))
    if nkeys == 0:
        return
    index = open(index_path, "rb").read()
    headers, offset = [], 0
    for k in range(nkeys):
        (ff, fr, hi, psize, root, dups, reserved, entries, ipp) = struct.unpack_from("<iiiiiBBiH", index, offset)
        if reserved:
            fail("reserved header byte not zero")
        ipp = ipp or 62
        headers.append((offset, ff, fr, hi, psize, root, dups, entries, ipp))
        offset += psize
    block = offset
    pos = 0
    # After key 1's header, the data file's generation at the index's last write-back.
    (index_generation,) = struct.unpack_from("<I", index, 28)
    if generation is not None and index_generation != generation:
        fail("index generation %d, data file's %d" % (index_generation, generation))
    for h in headers:
        tail_from = h[0] + (32 if h[0] == 0 else 28)
        if any(index[tail_from: h[0] + h[4]]):
            fail("block 0 tail not zero")
    for k, (koff, ff, fr, hi, psize, root, dups, entries, ipp) in enumerate(headers, 1):
        keylen = (psize - 6) // ipp - 9
        print("key %d keylen=%d dups=%d entries=%d root=%d highest=%d free=%d first_free=%d"
              % (k, keylen, dups, entries, root, hi, fr, ff))
        out = []

        def walk(page, depth):
            if depth > 8:
                fail("tree deeper than 8")
            base = page * block + koff
            count, left = struct.unpack_from("<Hi", index, base)
            used_end = 6 + count * (keylen + 9)
            if any(index[base + used_end: base + psize]):
                fail("page %d tail not zero" % page)
            if left:
                walk(left, depth + 1)
            for i in range(count):
                item = base + 6 + i * (keylen + 9)
                ref, child, klen = struct.unpack_from("<iiB", index, item)
                key = index[item + 9: item + 9 + klen]
                if any(index[item + 9 + klen: item + 9 + keylen]):
                    fail("unused key bytes not zero")
                out.append((key, ref))
                if child:
                    walk(child, depth + 1)
        if root:
            walk(root, 0)
        for key, ref in out:
            print("entry %d %s %d" % (k, key.hex(), ref))

if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
