"""The VNK archive format written field by field, from its documentation.

Nothing here comes from the project's writer or reader: every block is laid
out by hand, so that the reference archives made with it check the reader
against the format and not against our own writer. Standard library only.
"""

import struct
import zlib

MARKER = b"Vnk!\x1a\x07\x00"

# Block types.
MAIN, FILE, OLD_COMMENT, OLD_AUTHENTICITY, OLD_SIGNATURE, SERVICE, END = 0x73, 0x74, 0x75, 0x76, 0x79, 0x7A, 0x7B

# Main block flags.
MAIN_VOLUME, MAIN_COMMENT, MAIN_SOLID, MAIN_NEW_NAMES, MAIN_ENCRYPTED_HEADERS, MAIN_ENCRYPTION_VERSION = (
    0x0001, 0x0002, 0x0008, 0x0010, 0x0080, 0x0200)

# File and service block flags.
(FROM_PREVIOUS, TO_NEXT, ENCRYPTED, MORE_BYTES, SOLID, DIRECTORY, LARGE, UNICODE, SALT, VERSIONED,
 EXTENDED_TIME) = (0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x00E0, 0x0100, 0x0200, 0x0400, 0x0800, 0x1000)

# End block flags.
END_NEXT_VOLUME, END_DATA_CRC, END_CRC_EXCUSE, END_VOLUME_NUMBER = 0x0001, 0x0002, 0x0004, 0x0008

# Unknown blocks: flag 0x8000 adds a 4-byte data size at offset 7.
HAS_DATA = 0x8000

STORED = 0x30
HOST_WINDOWS = 2
HOST_UNIX = 3


def crc32(data, start=0):
    return zlib.crc32(data, start) & 0xFFFFFFFF


def dos_time(year, month, day, hour, minute, second):
    return ((year - 1980) << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 | second // 2)


def prefixed(block_type, flags, body, crc_bytes=None, crc=None, size=None):
    """A block header: the 7-byte prefix and `body`. The CRC covers offsets 2
    to the end, or only up to `crc_bytes` (counted from offset 0)."""
    header_size = 7 + len(body) if size is None else size
    rest = struct.pack("<BHH", block_type, flags, header_size) + body
    if crc is None:
        covered = rest if crc_bytes is None else rest[:crc_bytes - 2]
        crc = crc32(covered) & 0xFFFF
    return struct.pack("<H", crc) + rest


def main_block(flags=0, encryption_version=None, crc=None):
    body = struct.pack("<HI", 0, 0)
    if encryption_version is not None:
        flags |= MAIN_ENCRYPTION_VERSION
        body += bytes([encryption_version])
    return prefixed(MAIN, flags, body, crc=crc)


def main_block_with_old_comment(text):
    """A main block with the old-style comment block embedded after its first
    13 bytes; its header size covers the embedded block, its CRC only the 13
    bytes that the reader takes."""
    comment_body = struct.pack("<HBBH", len(text), 29, STORED, crc32(text) & 0xFFFF) + text
    embedded = prefixed(OLD_COMMENT, 0, comment_body)
    body = struct.pack("<HI", 0, 0) + embedded
    return prefixed(MAIN, MAIN_COMMENT, body, crc_bytes=13)


def extended_time(nibbles, times):
    """The extended-time field: `nibbles` for modification, creation, access
    and the fourth time; `times` the (dos_time or None, sub-second bytes) of
    each present time, the modification time without its DOS time."""
    flags = 0
    for i, nibble in enumerate(nibbles):
        flags |= nibble << ((3 - i) * 4)
    out = struct.pack("<H", flags)
    for i, nibble in enumerate(nibbles):
        if not nibble & 0x8:
            continue
        dos, fraction = times[i]
        if i != 0:
            out += struct.pack("<I", dos)
        count = nibble & 0x3
        assert len(fraction) == count
        out += fraction
    return out


def entry_block(name, data, *, block_type=FILE, flags=0, unpacked_size=None, data_crc=None, host=HOST_WINDOWS,
                mtime=dos_time(2021, 6, 15, 12, 34, 56), version=29, method=STORED, attributes=0x20,
                high=None, sub_data=b"", salt=None, time_field=None, extra=b"", crc=None, packed_size=None):
    """A file or service block followed by its packed data. `name` is the
    name field as stored; `data` the packed bytes."""
    if unpacked_size is None:
        unpacked_size = len(data)
    if data_crc is None:
        data_crc = crc32(data)
    if packed_size is None:
        packed_size = len(data)
    if high is not None:
        flags |= LARGE
    if salt is not None:
        flags |= SALT
    if time_field is not None:
        flags |= EXTENDED_TIME
    if extra:
        flags |= MORE_BYTES
    body = struct.pack("<IIBIIBBHI", packed_size & 0xFFFFFFFF, unpacked_size & 0xFFFFFFFF, host, data_crc, mtime,
                       version, method, len(name), attributes)
    if high is not None:
        body += struct.pack("<II", *high)
    body += name + sub_data
    if salt is not None:
        body += salt
    if time_field is not None:
        body += time_field
    parsed = 7 + len(body)
    body += extra
    return prefixed(block_type, flags, body, crc_bytes=parsed if extra else None, crc=crc) + data


def stored_file(name, contents, **fields):
    return entry_block(name, contents, **fields)


def folder(name, **fields):
    fields.setdefault("attributes", 0x10)
    return entry_block(name, b"", flags=fields.pop("flags", 0) | DIRECTORY, **fields)


def service(name, data, **fields):
    return entry_block(name, data, block_type=SERVICE, **fields)


def end_block(flags=0, data_crc=None, volume_number=None):
    body = b""
    if data_crc is not None:
        flags |= END_DATA_CRC
        body += struct.pack("<I", data_crc)
    if volume_number is not None:
        flags |= END_VOLUME_NUMBER
        body += struct.pack("<H", volume_number)
    return prefixed(END, flags, body)


def unicode_name_field(oem, wide):
    """Name rule 3: the OEM name, a zero byte, then `wide` encoded relative
    to it. Units are coded as: a run copied from the OEM name (mode 3), a
    low byte (mode 0), a byte under the high byte (mode 1) or both bytes
    (mode 2); this covers every mode but the shifted copy."""
    units = [ord(c) for c in wide]
    high = next((u >> 8 for u in units if u >> 8), 0)
    ops = []  # (mode, payload bytes)
    j = 0
    while j < len(units):
        run = 0
        while j + run < len(units) and j + run < len(oem) and oem[j + run] == units[j + run] and run < 129:
            run += 1
        if run >= 2:
            ops.append((3, bytes([run - 2])))
            j += run
            continue
        u = units[j]
        if u < 0x100:
            ops.append((0, bytes([u])))
        elif u >> 8 == high:
            ops.append((1, bytes([u & 0xFF])))
        else:
            ops.append((2, struct.pack("<H", u)))
        j += 1
    encoded = bytearray([high])
    for at in range(0, len(ops), 4):
        group = ops[at:at + 4]
        flags = 0
        for k, (mode, _) in enumerate(group):
            flags |= mode << (6 - 2 * k)
        encoded.append(flags)
        for _, payload in group:
            encoded += payload
    return oem + b"\0" + bytes(encoded)


def stream_name(name):
    return name.encode("utf-16-le")
