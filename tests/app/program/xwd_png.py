"""Turns an X window dump (xwd -root, 24 or 32 bits per pixel, ZPixmap) into a PNG."""
import struct
import zlib


def xwd_to_png(xwd: bytes) -> bytes:
    fields = struct.unpack(">25I", xwd[:100])
    header_size, _version, pixmap_format, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    ncolors = fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError(f"unsupported dump: format {pixmap_format}, {bits_per_pixel} bits")
    data = xwd[header_size + ncolors * 12:]
    step = bits_per_pixel // 8
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        line = data[y * bytes_per_line:(y + 1) * bytes_per_line]
        out = bytearray(b"\x00")
        for x in range(width):
            chunk = line[x * step:x * step + step]
            value = int.from_bytes(chunk, "little" if order == "<" else "big")
            out += bytes(((value & red_mask) >> rs, (value & green_mask) >> gs, (value & blue_mask) >> bs))
        rows.append(bytes(out))

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))


def distinct_colours(xwd: bytes, sample: int = 4000) -> int:
    """A rough count of the colours on the screen (a blank screen has one)."""
    fields = struct.unpack(">25I", xwd[:100])
    header_size, ncolors = fields[0], fields[19]
    data = xwd[header_size + ncolors * 12:]
    step = max(4, (len(data) // sample) // 4 * 4)
    return len({data[i:i + 3] for i in range(0, len(data) - 3, step)})


def pixel(xwd: bytes, x: int, y: int):
    """The (r, g, b) of one pixel of a dump."""
    fields = struct.unpack(">25I", xwd[:100])
    header_size, byte_order, bits_per_pixel, bytes_per_line = fields[0], fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
    step = bits_per_pixel // 8
    start = header_size + ncolors * 12 + y * bytes_per_line + x * step
    value = int.from_bytes(xwd[start:start + step], "little" if byte_order == 0 else "big")

    def part(mask):
        return (value & mask) >> ((mask & -mask).bit_length() - 1)

    return part(red_mask), part(green_mask), part(blue_mask)
