#!/usr/bin/env python3
"""Checks the project's PPM coding against the plain model of ppm_model.py,
both ways, on a table of small inputs:

  - our writer (vnkpack -m ppm=ORDER:MB) packs the input; the plain model
    decodes the packed data of the archive, which must give the input back;
  - the plain model codes the input into a PPM item of an archive laid out
    by hand; our extractor (vnkx) must give the input back.

    ppm_check.py --vnkx PATH --vnkpack PATH [--only NAME]...

The table reaches orders 2, 6, 16 and 64, a 1 MiB model that its input
fills (the model restarts itself, counted and required), binary data for the
binary contexts and the escape paths, escape-coded literals and the run and
match commands, a second block header with a new model in the middle of an
item, one that only restarts the range coder, and a solid run whose model
goes on from entry to entry.
"""

import argparse
import os
import random
import struct
import subprocess
import sys
import tempfile
import time

import ppm_model
import vnk_blocks as v

ITEM_END, NEW_BLOCK, LITERAL_ESCAPE, MATCH, RUN = 2, 0, 1, 4, 5


def order_field(order):
    return order - 1 if order <= 16 else 15 + (order - 16) // 3


def text(size, seed):
    rng = random.Random(seed)
    words = ("the model learns which byte follows which context and codes each with the "
             "probability it has seen escape masked order suffix binary context restart "
             "heap units text area").split()
    out = []
    while sum(len(w) + 1 for w in out) < size:
        w = rng.choice(words)
        out.append(w.capitalize() if rng.random() < 0.1 else w)
        if rng.random() < 0.08:
            out[-1] += ".\n"
    return " ".join(out).encode()[:size]


def binary(size, seed):
    """Records of mixed fields: counters, a few fixed tags, random bytes,
    every byte value somewhere."""
    rng = random.Random(seed)
    out = bytearray(range(256))
    n = 0
    while len(out) < size:
        n += 1
        out += struct.pack("<IH", n * 2654435761 & 0xFFFFFFFF, n & 0x3FF)
        out += rng.choice([b"\x00\x00\xff\xfe", b"\x80\x81", b"\x02\x02\x02"])
        out += bytes(rng.randrange(256) for _ in range(rng.randrange(0, 6)))
    return bytes(out[:size])


class Stream:
    """A PPM item as the LZ stream carries it: block headers, symbols,
    escape commands."""

    def __init__(self, data=None):
        self.model = ppm_model.Model()
        self.coder = ppm_model.Coder(data)
        self.restarts = 0
        original = self.model.restart
        def counted():
            self.restarts += 1
            original()
        self.model.restart = counted

    # -- decoding --
    def read_header(self):
        c = self.coder
        flags = c.next_byte()
        if not flags & 0x80:
            raise ppm_model.Failure("an LZ block: not used by the PPM writer")
        memory = c.next_byte() if flags & 0x20 else None
        escape = c.next_byte() if flags & 0x40 else None
        c.start_decoding()
        if not self.model.start_block(None, flags, memory, escape, flags & 0x1F):
            raise ppm_model.Failure("no model")

    def decode(self, window, size):
        self.read_header()
        out = bytearray(window)
        end = len(window) + size
        # The item-end command belongs to the item: the model learns its
        # symbols, and a solid run's next item goes on from there.
        while len(out) <= end:
            symbol = self.model.code_symbol(self.coder)
            if symbol != self.model.escape:
                out.append(symbol)
                continue
            command = self.model.code_symbol(self.coder)
            if command == ITEM_END:
                return bytes(out[len(window):])
            if command == NEW_BLOCK:
                self.read_header()
            elif command == MATCH:
                b = [self.model.code_symbol(self.coder) for _ in range(4)]
                length, distance = b[3] + 32, b[0] * 65536 + b[1] * 256 + b[2] + 2
                for _ in range(length):
                    out.append(out[-distance])
            elif command == RUN:
                length = self.model.code_symbol(self.coder) + 4
                for _ in range(length):
                    out.append(out[-1])
            elif command == 3:
                raise ppm_model.Failure("a filter record: not used by the PPM writer")
            else:
                out.append(self.model.escape)
        raise ppm_model.Failure("no item end after the item's bytes")

    # -- encoding --
    def header(self, order=None, memory=None, escape=None):
        c = self.coder
        flags = 0x80
        if order is not None:
            flags |= 0x20 | order_field(order)
        if escape is not None:
            flags |= 0x40
        c.out.append(flags)
        if order is not None:
            c.out.append(memory)
        if escape is not None:
            c.out.append(escape)
        c.low, c.range = 0, ppm_model.M32
        assert self.model.start_block(None, flags, memory, escape, flags & 0x1F)

    def symbol(self, value):
        self.model.code_symbol(self.coder, value)

    def literals(self, data):
        for b in data:
            self.symbol(b)
            if b == self.model.escape:
                self.symbol(LITERAL_ESCAPE)

    def command(self, *symbols):
        self.symbol(self.model.escape)
        for s in symbols:
            self.symbol(s)

    def end_block(self):
        """The command for a new block header, and the coder's last bytes."""
        self.command(NEW_BLOCK)
        self.coder.flush()

    def end_item(self):
        self.command(ITEM_END)
        self.coder.flush()
        return bytes(self.coder.out)


# name, order, memory byte (MiB - 1), inputs (one per entry), how the plain
# model codes it: plan(stream, data) -> None
def plain_plan(order, memory, escape=None):
    def plan(s, data):
        s.header(order, memory, escape)
        s.literals(data)
    return plan


def commands_plan(s, data):
    """Literals with the run and match commands of the PPM stream."""
    s.header(6, 0, 0x41)
    half = len(data) // 2
    s.literals(data[:half])
    s.command(RUN, 20)                       # 24 copies of the last byte
    s.command(MATCH, 0, 1, 0, 40)            # 72 bytes from 258 back
    s.literals(data[half:])


def restart_plan(s, data):
    """A new model in the middle of the item, then a block header that only
    restarts the range coder (the model goes on), with another escape."""
    third = len(data) // 3
    s.header(16, 0)
    s.literals(data[:third])
    s.end_block()
    s.header(2, 1, 0x7A)
    s.literals(data[third:2 * third])
    s.end_block()
    s.header(escape=0x20)
    s.literals(data[2 * third:])


def expand(data, plan_name):
    """What an item coded by `plan_name` decodes to."""
    if plan_name != "commands":
        return data
    half = len(data) // 2
    out = bytearray(data[:half])
    out += bytes([out[-1]]) * 24
    for _ in range(72):
        out.append(out[-258])
    return bytes(out) + data[half:]


TABLE = [
    # name, writer method, inputs, plain plan, whether the plain model must restart itself
    ("order2_text", "ppm=2:1", [text(30000, 1)], ("plain", 2, 0), False),
    ("order6_text", "ppm=6:1", [text(30000, 2)], ("plain", 6, 0), False),
    ("order16_text", "ppm=16:1", [text(30000, 3)], ("plain", 16, 0), False),
    ("order64_text", "ppm=64:1", [text(30000, 4)], ("plain", 64, 0), False),
    ("order6_binary", "ppm=6:1", [binary(30000, 5)], ("plain", 6, 0, 0x02), False),
    ("order64_binary_fills_1mib", "ppm=64:1", [binary(100000, 6)], ("plain", 64, 0), True),
    ("commands_escape_literals", None, [text(4000, 7) + bytes([0x41, 0x41])], ("commands",), False),
    ("new_model_mid_item", None, [text(9000, 8)], ("restart",), False),
    ("solid_run_goes_on", "ppm=8:1", [text(8000, 9), text(8000, 10)], None, False),
]


def parse_archive(path):
    """(name, method, flags, unpacked size, data CRC, packed bytes) of each
    file block; our own reading of the block layout."""
    with open(path, "rb") as f:
        data = f.read()
    assert data.startswith(v.MARKER), "no marker at the start"
    pos = len(v.MARKER)
    entries = []
    while pos + 7 <= len(data):
        _, kind, flags, size = struct.unpack_from("<HBHH", data, pos)
        if kind == v.END:
            break
        extra = 0
        if kind in (v.FILE, v.SERVICE):
            packed, unpacked, _, crc, _, _, method, name_size, _ = struct.unpack_from("<IIBIIBBHI", data, pos + 7)
            at = pos + 32
            if flags & v.LARGE:
                high_packed, high_unpacked = struct.unpack_from("<II", data, at)
                packed |= high_packed << 32
                unpacked |= high_unpacked << 32
                at += 8
            name = data[at:at + name_size]
            extra = packed
            if kind == v.FILE:
                entries.append((name, method, flags, unpacked, crc, data[pos + size:pos + size + packed]))
        elif flags & v.HAS_DATA:
            extra = struct.unpack_from("<I", data, pos + 7)[0]
        pos += size + extra
    return entries


def run_case(row, tools, scratch):
    name, method, inputs, plan, must_restart = row
    report = []
    started = time.monotonic()
    if method:
        # Our writer -> the plain model.
        folder = os.path.join(scratch, name + "-writer")
        os.makedirs(folder)
        names = []
        for index, data in enumerate(inputs):
            names.append("input%d.bin" % index)
            with open(os.path.join(folder, names[-1]), "wb") as f:
                f.write(data)
        archive = os.path.join(scratch, name + ".vnk")
        args = [tools.vnkpack, "create", "-q", "-m", method] + (["--solid"] if len(inputs) > 1 else [])
        subprocess.run(args + [archive] + names, cwd=folder, check=True, stdout=subprocess.DEVNULL)
        entries = parse_archive(archive)
        assert len(entries) == len(inputs), "entries: %d" % len(entries)
        stream = None
        window = b""
        for (entry, packed_method, flags, size, crc, packed), data in zip(entries, inputs):
            if packed_method == v.STORED:
                return ["the writer stored %s instead of packing it" % entry.decode()]
            if stream is None or not flags & v.SOLID:
                stream = Stream(packed)
                window = b""
            else:
                stream.coder = ppm_model.Coder(packed)
            try:
                got = stream.decode(window, size)
            except ppm_model.Failure as failure:
                return ["plain model failed on our writer's %s: %s" % (entry.decode(), failure)]
            window += got
            if got != data:
                at = next((i for i, (a, b) in enumerate(zip(got, data)) if a != b), min(len(got), len(data)))
                report.append("writer -> plain model: %s differs from byte %d" % (entry.decode(), at))
            elif v.crc32(got) != crc:
                report.append("writer -> plain model: %s CRC" % entry.decode())
        if must_restart and stream.restarts == 0:
            report.append("writer -> plain model: the model never restarted")
    if plan:
        # The plain model -> our extractor.
        data = inputs[0]
        stream = Stream()
        kind = plan[0]
        if kind == "plain":
            plain_plan(*plan[1:])(stream, data)
        elif kind == "commands":
            commands_plan(stream, data)
        else:
            restart_plan(stream, data)
        packed = stream.end_item()
        expected = expand(data, kind)
        if must_restart and stream.restarts == 0:
            report.append("plain model -> extractor: the model never restarted")
        folder = os.path.join(scratch, name + "-plain")
        os.makedirs(folder)
        archive = os.path.join(folder, name + ".vnk")
        with open(archive, "wb") as f:
            f.write(v.MARKER + v.main_block() + v.entry_block(
                b"out.bin", packed, method=0x35, unpacked_size=len(expected), data_crc=v.crc32(expected))
                + v.end_block())
        run = subprocess.run([tools.vnkx, "-q", "-o", os.path.join(folder, "out"), archive],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        out_file = os.path.join(folder, "out", "out.bin")
        got = open(out_file, "rb").read() if os.path.exists(out_file) else None
        if run.returncode != 0 or got != expected:
            report.append("plain model -> extractor: exit %d, %s" % (
                run.returncode, "no file" if got is None else "%d bytes differ" % len(got)))
            report.append("  " + run.stdout.decode(errors="replace").strip())
    report.append("(%.1f s%s)" % (time.monotonic() - started, ", restarts: %d" % stream.restarts if stream else ""))
    return report


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--vnkx", required=True)
    parser.add_argument("--vnkpack", required=True)
    parser.add_argument("--only", action="append", default=[])
    tools = parser.parse_args()
    tools.vnkx = os.path.abspath(tools.vnkx)
    tools.vnkpack = os.path.abspath(tools.vnkpack)
    failed = passed = 0
    with tempfile.TemporaryDirectory(prefix="vnk-ppm-check-") as scratch:
        for row in TABLE:
            if tools.only and row[0] not in tools.only:
                continue
            report = run_case(row, tools, scratch)
            faults = [line for line in report if not line.startswith("(")]
            print("%s %s %s" % ("FAIL" if faults else "ok  ", row[0], report[-1] if not faults else ""))
            for line in faults:
                print("  " + line)
            if faults:
                failed += 1
            else:
                passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
