#!/usr/bin/env python3
"""Writes the reference archives and what their extraction must give.

    tests/conformance/make_reference.py [OUTPUT_DIR | --check]

Every archive is laid out byte by byte from the format's documentation
(vnk_blocks.py, lz_stream.py, lz_filters.py), never by our writer. OUTPUT_DIR (default:
archives/ beside this script) receives one folder per case with its volume
files, and expected.json: for each case the archive to name, the extra
arguments, the exit code, the lines the run must print (in that order,
other lines may come between them; on Windows, where they differ, the lines
in the ANSI code page), and the files and folders it must
leave, with their sizes and SHA-256 digests and, where they matter, modification times.
The output is committed; a change here must be followed by running the
script again (--check, a test, compares the committed archives with what
the script writes).
"""

import hashlib
import json
import os
import shutil
import struct
import sys
import tempfile

import aes_cbc
import lz_filters
import lz_stream
import vnk_blocks as v

CASES = []


def case(name, volumes, *, expect_exit, lines=(), files=None, folders=(), args=(), archive=None, absent_lines=(),
         times=None, proves="", windows_lines=None):
    """One reference case. `volumes`: (file name, bytes) in order; `files`:
    path -> contents (bytes) of every file the run must leave (None: test
    mode, nothing is written); `times`: path -> (y, m, d, h, mi, s, 100 ns)."""
    CASES.append({
        "name": name,
        "proves": proves,
        "volumes": volumes,
        "archive": archive or volumes[0][0],
        "args": list(args),
        "exit": expect_exit,
        "lines": list(lines),
        "windows_lines": list(windows_lines) if windows_lines else None,
        "absent_lines": list(absent_lines),
        "files": files,
        "folders": list(folders),
        "times": times or {},
    })


def archive(*blocks, main=None):
    return v.MARKER + (main if main is not None else v.main_block()) + b"".join(blocks)


def plain(*blocks, main_flags=0):
    return archive(*blocks, v.end_block(), main=v.main_block(main_flags))


HELLO = b"hello, reference\n"
BINARY = bytes((i * 37 + 11) & 0xFF for i in range(700))


# ---- Stored entries, names, times ----

case("stored", [("stored.vnk", plain(
    v.folder(b"docs", mtime=v.dos_time(2020, 2, 29, 23, 59, 58)),
    v.stored_file(b"docs\\hello.txt", HELLO),
    v.stored_file(b"binary.bin", BINARY, mtime=v.dos_time(1999, 12, 31, 8, 0, 0)),
    v.stored_file(b"empty", b""),
))], expect_exit=0,
    lines=["Extracting docs\\hello.txt", "Extracting binary.bin", "Extracting empty"],
    files={"docs/hello.txt": HELLO, "binary.bin": BINARY, "empty": b""}, folders=["docs"],
    times={"docs/hello.txt": (2021, 6, 15, 12, 34, 56, 0), "binary.bin": (1999, 12, 31, 8, 0, 0, 0)},
    proves="stored entries, a folder block, DOS times, an empty file")

case("extended_time", [("extended_time.vnk", plain(
    # Modification time: one more second and three sub-second bytes;
    # creation and access times present, the fourth absent.
    v.stored_file(b"precise.txt", b"time", mtime=v.dos_time(2022, 3, 4, 5, 6, 8),
                  time_field=v.extended_time([0xF, 0x8, 0xD, 0x0],
                                             [(None, bytes([0x11, 0x22, 0x33])),
                                              (v.dos_time(2001, 1, 1, 0, 0, 0), b""),
                                              (v.dos_time(2002, 2, 2, 2, 2, 2), b"\x44"), None])),
    # One sub-second byte: the most significant of the three.
    v.stored_file(b"coarse.txt", b"t", mtime=v.dos_time(2022, 3, 4, 5, 6, 8),
                  time_field=v.extended_time([0x9, 0, 0, 0], [(None, b"\x7F"), None, None, None])),
))], expect_exit=0, lines=["precise.txt", "coarse.txt"],
    files={"precise.txt": b"time", "coarse.txt": b"t"},
    times={"precise.txt": (2022, 3, 4, 5, 6, 9, 0x332211), "coarse.txt": (2022, 3, 4, 5, 6, 8, 0x7F0000)},
    proves="the extended-time field: extra second, 3 and 1 sub-second bytes, other times skipped")

case("header_extras", [("header_extras.vnk", plain(
    # Further bytes after the parsed fields: the CRC covers the parsed ones.
    v.stored_file(b"more.txt", b"more bytes", extra=b"\xAA\xBB\xCC\xDD"),
    # The 64-bit size fields, high parts 0.
    v.stored_file(b"large.txt", b"sixty-four", high=(0, 0)),
    # An unknown block with data, passed over.
    v.prefixed(0x7E, v.HAS_DATA, struct.pack("<I", 5)) + b"xxxxx",
    v.stored_file(b"after.txt", b"after"),
))], expect_exit=0, lines=["more.txt", "large.txt", "after.txt"],
    files={"more.txt": b"more bytes", "large.txt": b"sixty-four", "after.txt": b"after"},
    proves="flag 0x0008 (CRC over parsed fields), 64-bit size fields, an unknown block with data passed over")

case("self_extractor", [("setup.exe", bytes(range(256)) * 40 + b"Vnk!" + archive(
    v.stored_file(b"inside.txt", b"appended"), v.end_block()))], expect_exit=0, lines=["inside.txt"],
    files={"inside.txt": b"appended"},
    proves="the marker found behind a module (and a false start before it)")

SNOWMAN = "Gr\u00fc\u00dfe \u2603 \u4e2d.txt"
case("unicode_names", [("unicode_names.vnk", plain(
    v.stored_file("utf8 \u00e9t\u00e9 \u2603.txt".encode("utf-8"), b"utf-8 name", flags=v.UNICODE),
    v.stored_file(v.unicode_name_field(b"Gr\x81\xe1e ? ?.txt", SNOWMAN), b"encoded name", flags=v.UNICODE),
    v.stored_file(v.unicode_name_field(b"dir\\plain.txt", "dir\\plain.txt"), b"copied", flags=v.UNICODE),
))], expect_exit=0,
    files={"utf8 \u00e9t\u00e9 \u2603.txt": b"utf-8 name", SNOWMAN: b"encoded name", "dir/plain.txt": b"copied"},
    folders=["dir"], proves="Unicode names: UTF-8 field, the OEM name with the encoded Unicode name (all modes)")

case("oem_names", [("oem_names.vnk", plain(
    # OEM code page 437: 0x81 u-umlaut, 0x84 a-umlaut, 0xE1 sharp s.
    v.stored_file(b"M\x84rz \x81ber Gr\xe1e.txt", b"oem"),
    v.stored_file(b"a/b\\c.txt", b"separators"),
))], expect_exit=0,
    files={"M\u00e4rz \u00fcber Gr\u00dfe.txt": b"oem", "a/b/c.txt": b"separators"}, folders=["a", "a/b"],
    proves="OEM (437) names converted, both separators read as folder separators")

# ---- Comments ----

case("comment_new", [("comment_new.vnk", plain(
    v.service(b"CMT", b"Title=Reference\r\nText=new style"),
    v.stored_file(b"a.txt", b"a"),
))], expect_exit=0, args=["--comment"], lines=["Title=Reference", "Text=new style"], files=None,
    proves="a new-style comment (CMT service block before the first file) is read")

case("comment_utf16", [("comment_utf16.vnk", plain(
    v.service(b"CMT", "Title=\u00c9t\u00e9 \u2603".encode("utf-16-le") + b"!", attributes=1),
    v.stored_file(b"a.txt", b"a"),
))], expect_exit=0, args=["--comment"], lines=["Title=\u00c9t\u00e9 \u2603"], files=None,
    windows_lines=["Title=\u00c9t\u00e9 ?"],  # the ANSI code page (1252) has no snowman
    proves="a UTF-16 comment (attribute bit 0), its odd last byte dropped")

case("comment_old", [("comment_old.vnk", archive(
    v.stored_file(b"a.txt", b"old comment archive"), v.end_block(),
    main=v.main_block_with_old_comment(b"old-style comment text")))], expect_exit=0,
    lines=["a.txt"], absent_lines=["old-style comment text"], files={"a.txt": b"old comment archive"},
    proves="an old-style comment embedded in the main block is passed over (not read) and the archive extracts")

# ---- Blocks that end or shorten the walk ----

case("av_ends_walk", [("av_ends_walk.vnk", plain(
    v.stored_file(b"before.txt", b"before"),
    v.service(b"AV", b"authenticity data"),
    v.stored_file(b"after.txt", b"after"),
))], expect_exit=0, lines=["before.txt"], absent_lines=["after.txt"], files={"before.txt": b"before"},
    proves='an "AV" service block ends the walk: the file after it is not extracted')

case("old_authenticity_ends_walk", [("old_authenticity_ends_walk.vnk", plain(
    v.stored_file(b"before.txt", b"before"),
    v.prefixed(v.OLD_AUTHENTICITY, 0, b"\0" * 6),
    v.stored_file(b"after.txt", b"after"),
))], expect_exit=0, absent_lines=["after.txt"], files={"before.txt": b"before"},
    proves="an old authenticity block (0x76) ends the walk")

case("old_signature_ends_walk", [("old_signature_ends_walk.vnk", plain(
    v.stored_file(b"before.txt", b"before"),
    v.prefixed(v.OLD_SIGNATURE, 0, b"\0" * 6),
    v.stored_file(b"after.txt", b"after"),
))], expect_exit=0, absent_lines=["after.txt"], files={"before.txt": b"before"},
    proves="an old signature block (0x79) ends the walk")

case("volume_label", [("volume_label.vnk", plain(
    v.entry_block(b"LABEL", b"", attributes=0x08),
    v.stored_file(b"file.txt", b"after the label"),
))], expect_exit=0, absent_lines=["LABEL"], files={"file.txt": b"after the label"},
    proves="a volume label (attribute 0x08) is passed over")

case("versioned_name", [("versioned_name.vnk", plain(
    v.stored_file(b"file.txt;2", b"old version", flags=v.VERSIONED),
    v.stored_file(b"file.txt", b"current"),
))], expect_exit=0, absent_lines=["file.txt;2"], files={"file.txt": b"current"},
    proves="an entry with a version suffix (0x0800) is not selected by *")

case("folder_where_file_stands", [("folder_where_file_stands.vnk", plain(
    v.stored_file(b"place", b"first a file"),
    v.folder(b"place"),
    v.stored_file(b"place\\inner.txt", b"inside the folder"),
))], expect_exit=0, args=["-y"], files={"place/inner.txt": b"inside the folder"}, folders=["place"],
    proves="a folder entry whose name is an existing file replaces it (-y answers the question)")

# ---- NTFS data ----

case("ntfs_blocks", [("ntfs_blocks.vnk", plain(
    v.stored_file(b"owner.txt", b"has a stream"),
    v.service(b"STM", b"stream contents", sub_data=v.stream_name(":note")),
    v.service(b"ACL", b"\x01\x00\x04\x80" + b"\0" * 16),
    v.stored_file(b"next.txt", b"next"),
))], expect_exit=0, args=["-t"], files=None,
    lines=["owner.txt", "next.txt"],
    proves="stream (STM, with its name as sub-data) and security (ACL) blocks are read and checked")

# ---- Volumes ----

SPLIT = bytes((i * 7 + 3) & 0xFF for i in range(3000))


def split_volumes(names, main_flags):
    """SPLIT across three volumes, a whole file in the last one."""
    parts = [SPLIT[:1000], SPLIT[1000:2200], SPLIT[2200:]]
    whole = v.crc32(SPLIT)
    volumes = []
    for index, part in enumerate(parts):
        flags = (v.FROM_PREVIOUS if index else 0) | (v.TO_NEXT if index < 2 else 0)
        # A part that goes on carries the CRC of its own packed bytes.
        crc = v.crc32(part) if index < 2 else whole
        blocks = [v.entry_block(b"split.bin", part, flags=flags, unpacked_size=len(SPLIT), data_crc=crc)]
        if index == 2:
            blocks.append(v.stored_file(b"last.txt", b"in the last volume"))
        blocks.append(v.end_block(v.END_NEXT_VOLUME if index < 2 else 0, volume_number=index))
        volumes.append((names[index], archive(*blocks, main=v.main_block(main_flags | v.MAIN_VOLUME))))
    return volumes


case("volumes_new_names", split_volumes(["set.part1.vnk", "set.part2.vnk", "set.part3.vnk"], v.MAIN_NEW_NAMES),
     expect_exit=0, lines=["split.bin", "Extracting from set.part2.vnk", "Extracting from set.part3.vnk", "last.txt"],
     files={"split.bin": SPLIT, "last.txt": b"in the last volume"},
     proves="new volume names (part1, part2, part3) and a file split across three volumes")

case("volumes_old_names", split_volumes(["set.vnk", "set.v00", "set.v01"], 0),
     expect_exit=0, lines=["split.bin", "Extracting from set.v00", "Extracting from set.v01", "last.txt"],
     files={"split.bin": SPLIT, "last.txt": b"in the last volume"},
     proves="old volume names (vnk, v00, v01)")

case("volume_part_crc", [(name, data if i != 1 else data[:-40] + bytes([data[-40] ^ 0xFF]) + data[-39:])
                         for i, (name, data) in enumerate(
                             split_volumes(["pc.part1.vnk", "pc.part2.vnk", "pc.part3.vnk"], v.MAIN_NEW_NAMES))],
     expect_exit=3, lines=["Packed data CRC failed in split.bin", "CRC failed in split.bin"],
     files={"last.txt": b"in the last volume"},
     proves="a damaged byte in a middle part: the part's packed CRC and then the file's CRC fail")

case("missing_volume", split_volumes(["mv.part1.vnk", "mv.part2.vnk", "mv.part3.vnk"], v.MAIN_NEW_NAMES)[:1],
     expect_exit=2, lines=["The required volume is absent"], files={},
     proves="a missing next volume: reported, no partial file left, exit 2 (entries never reached)")

# ---- Damaged archives ----

GOOD = plain(v.stored_file(b"first.txt", b"the first file"), v.stored_file(b"second.txt", b"the second file"))
first_end = len(v.MARKER) + 13 + 32 + len(b"first.txt") + len(b"the first file")

# vnkx checks that the file is an archive before it extracts, and ends with
# an error (2) where the module would only warn.
case("truncated_in_marker", [("truncated_in_marker.vnk", GOOD[:5])], expect_exit=2,
     lines=["The archive is either in unknown format or damaged"], files={},
     proves="a file shorter than the marker is no archive")

case("truncated_in_main", [("truncated_in_main.vnk", GOOD[:12])], expect_exit=2,
     files={}, proves="an archive cut inside its main block")

case("truncated_in_header", [("truncated_in_header.vnk", GOOD[:first_end + 20])], expect_exit=2,
     lines=["Extracting first.txt", "Unexpected end of archive"], files={"first.txt": b"the first file"},
     proves="an archive cut inside a file header: the walk ends after the complete entries")

case("truncated_in_data", [("truncated_in_data.vnk", GOOD[:-12])], expect_exit=3,
     lines=["first.txt", "CRC failed in second.txt", "Unexpected end of archive"],
     files={"first.txt": b"the first file"},
     proves="an archive cut inside a file's data: CRC error, no partial file, then the unexpected end")

case("truncated_before_end", [("truncated_before_end.vnk", GOOD[:-7])], expect_exit=0,
     files={"first.txt": b"the first file", "second.txt": b"the second file"},
     proves="an archive that lacks only its end block extracts whole")


def flip(data, offset):
    return data[:offset] + bytes([data[offset] ^ 0x01]) + data[offset + 1:]


case("bad_header_crc", [("bad_header_crc.vnk", flip(GOOD, len(v.MARKER) + 13 + 20))], expect_exit=1,
     lines=['The file "first.txt" header is corrupt'],
     files={"first.txt": b"the first file", "second.txt": b"the second file"},
     times={"first.txt": (2021, 6, 15, 12, 34, 58, 0)},
     proves="a file header whose CRC does not match is reported and still used (its time changed by the flip)")

case("bad_data_crc", [("bad_data_crc.vnk", flip(GOOD, first_end - 3))], expect_exit=3,
     lines=["CRC failed in first.txt"], files={"second.txt": b"the second file"},
     proves="a data CRC mismatch: reported, the file removed, the next one extracted")

# The error line stores no exit code of its own; vnkx makes any error line at
# least a warning (1).
case("bad_main_crc", [("bad_main_crc.vnk", flip(GOOD, len(v.MARKER) + 8))], expect_exit=1,
     lines=["The archive header is corrupt"],
     files={"first.txt": b"the first file", "second.txt": b"the second file"},
     proves="a main block with a bad CRC is reported and the archive still read")

case("header_size_too_small", [("header_size_too_small.vnk", archive(
    v.stored_file(b"first.txt", b"the first file"), v.prefixed(v.FILE, 0, b"", size=5), v.end_block()))],
    expect_exit=3, lines=['The file "???" header is corrupt'], files={"first.txt": b"the first file"},
    proves="a header size below 7 ends the walk with a corrupt header")

# ---- Encryption ----

PASSWORD = "abcdefghijklmnopqrstuvwxyz012"  # 29 units: version 29 hashes an overwritten input
SALT = bytes.fromhex("0102030405060708")
SECRET_TEXT = b"Encrypted reference text. " * 20


def encrypted_entry(name, contents, version, password=PASSWORD, salt=SALT, packed=None, method=0x33):
    """An entry whose data is encrypted with its own salt; LZ-coded unless
    `method` is stored."""
    if packed is None:
        packed = contents if method == v.STORED else lz_stream.lz_item(lambda e: e.literal(contents))[0]
    key, iv = aes_cbc.derive(password, salt, version)
    return v.entry_block(name, aes_cbc.cbc_encrypt(key, iv, packed), flags=v.ENCRYPTED, salt=salt,
                         version=version, method=method, unpacked_size=len(contents), data_crc=v.crc32(contents))


for version in (29, 36):
    case("aes_v%d" % version, [("aes_v%d.vnk" % version, plain(
        encrypted_entry(b"secret.txt", SECRET_TEXT, version),
        encrypted_entry(b"stored.txt", b"stored and encrypted, 41 bytes long......", version, method=v.STORED),
    ))], expect_exit=0, args=["-p" + PASSWORD],
        files={"secret.txt": SECRET_TEXT, "stored.txt": b"stored and encrypted, 41 bytes long......"},
        proves="AES-128 CBC data with the key derivation of version %d (a 29-unit password with a salt%s), "
               "LZ-coded and stored" % (version, ": the hashed input is overwritten" if version == 29 else ""))

case("aes_wrong_password", [("aes_wrong_password.vnk", plain(encrypted_entry(b"secret.txt", SECRET_TEXT, 36)))],
     expect_exit=3, args=["-pnot the password"],
     lines=["CRC failed in the encrypted file secret.txt (wrong password ?)"], files={},
     proves="a wrong password: the CRC error of an encrypted file, nothing left behind")


def hidden_headers(blocks, password, version):
    """Blocks whose headers are encrypted: each header behind its own salt,
    padded to whole AES blocks; the data after it as it was. `blocks` are
    (header and data bytes, data length)."""
    out = b""
    for number, (block, data_length) in enumerate(blocks):
        header = block[:len(block) - data_length]
        salt = bytes([0x50 + number] * 8)
        key, iv = aes_cbc.derive(password, salt, version)
        out += salt + aes_cbc.cbc_encrypt(key, iv, header) + block[len(header):]
    return out


HEADERS_PASSWORD = "header secret"


def encrypted_headers_archive(version, end=None):
    inner = encrypted_entry(b"inside.txt", SECRET_TEXT, version, password=HEADERS_PASSWORD)
    blocks = [(v.service(b"CMT", b"Title=Hidden"), len(b"Title=Hidden")),
              (inner, len(inner) - (inner.index(b"inside.txt") + len(b"inside.txt") + 8)),
              (v.stored_file(b"plain data.txt", b"data not encrypted"), len(b"data not encrypted"))]
    if end is None:
        blocks.append((v.end_block(), 0))
    main = v.main_block(v.MAIN_ENCRYPTED_HEADERS, encryption_version=version)
    return v.MARKER + main + hidden_headers(blocks, HEADERS_PASSWORD, version) + (end or b"")


for version in (29, 36):
    case("encrypted_headers_v%d" % version,
         [("encrypted_headers_v%d.vnk" % version, encrypted_headers_archive(version))],
         expect_exit=0, args=["-p" + HEADERS_PASSWORD],
         files={"inside.txt": SECRET_TEXT, "plain data.txt": b"data not encrypted"},
         proves="encrypted headers (version %d): every block behind its own salt, a comment among them, "
                "data encrypted and not" % version)

case("encrypted_headers_wrong_password",
     [("encrypted_headers_wrong_password.vnk", encrypted_headers_archive(36))],
     expect_exit=3, args=["-pwrong"],
     lines=["encrypted_headers_wrong_password.vnk (wrong password ?)"], files={},
     proves="encrypted headers with a wrong password: the archive's CRC error, nothing extracted")


def excused_end(zero_tail):
    """An end block under header encryption whose CRC does not match, with
    flag 0x0004. Its header takes two AES blocks: the first decrypts to the
    chosen prefix, the second is written so that the file's last 7 bytes
    are zeros (the excuse) or not."""
    salt = bytes([0x7E] * 8)
    key, iv = aes_cbc.derive(HEADERS_PASSWORD, salt, 36)
    prefix = b"\x00\x00" + bytes([v.END]) + (v.END_CRC_EXCUSE).to_bytes(2, "little") + (20).to_bytes(2, "little")
    first = aes_cbc.cbc_encrypt(key, iv, prefix + bytes(9))
    second = bytes(range(1, 10)) + (bytes(7) if zero_tail else b"\x01" * 7)
    return salt + first + second


case("end_crc_excused", [("end_crc_excused.vnk", encrypted_headers_archive(36, excused_end(True)))],
     expect_exit=0, args=["-p" + HEADERS_PASSWORD],
     files={"inside.txt": SECRET_TEXT, "plain data.txt": b"data not encrypted"},
     absent_lines=["CRC failed"],
     proves="the end block's CRC mismatch under header encryption is excused by flag 0x0004 and 7 zero bytes")

case("end_crc_not_excused", [("end_crc_not_excused.vnk", encrypted_headers_archive(36, excused_end(False)))],
     expect_exit=3, args=["-p" + HEADERS_PASSWORD], lines=["end_crc_not_excused.vnk (wrong password ?)"],
     files={"inside.txt": SECRET_TEXT, "plain data.txt": b"data not encrypted"},
     proves="the same end block without the 7 zero bytes fails its CRC")

# ---- Compressed data ----

lz_stream.add_cases(case, archive, plain)
lz_stream.add_ppm_cases(case, plain)
lz_filters.add_cases(case, plain)


def write(out_dir):
    if os.path.isdir(out_dir):
        shutil.rmtree(out_dir)
    os.makedirs(out_dir)
    manifest = []
    for c in CASES:
        folder = os.path.join(out_dir, c["name"])
        os.makedirs(folder)
        for file_name, data in c["volumes"]:
            with open(os.path.join(folder, file_name), "wb") as f:
                f.write(data)
        entry = {k: val for k, val in c.items() if k != "volumes"}
        entry["volumes"] = [name for name, _ in c["volumes"]]
        if entry["files"] is not None:
            entry["files"] = {path: {"size": len(data), "sha256": hashlib.sha256(data).hexdigest()}
                              for path, data in entry["files"].items()}
        manifest.append(entry)
    with open(os.path.join(out_dir, "expected.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1, ensure_ascii=False)
        f.write("\n")


def same_trees(a, b):
    """The relative names of the files that differ between two folders."""
    names = set()
    for root in (a, b):
        for folder, _, files in os.walk(root):
            names.update(os.path.relpath(os.path.join(folder, f), root) for f in files)
    differ = []
    for name in sorted(names):
        contents = []
        for root in (a, b):
            path = os.path.join(root, name)
            contents.append(open(path, "rb").read() if os.path.isfile(path) else None)
        if contents[0] != contents[1]:
            differ.append(name)
    return differ


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    committed = os.path.join(here, "archives")
    if sys.argv[1:] == ["--check"]:
        # The committed archives are what this script writes.
        with tempfile.TemporaryDirectory() as scratch:
            fresh = os.path.join(scratch, "archives")
            write(fresh)
            differ = same_trees(committed, fresh)
        for name in differ:
            print("differs from what make_reference.py writes: archives/" + name)
        print("%d passed, %d failed" % (1 if not differ else 0, 1 if differ else 0))
        sys.exit(1 if differ else 0)
    write(sys.argv[1] if len(sys.argv) > 1 else committed)
