"""Filter records for the reference LZ streams, from the format's
documentation: the record and its numbers, program codes, the seven
standard transforms and a hand-assembled program of the filter machine.

Each standard transform is written twice here, as the decoder must apply it
(`*_decode`, step by step as documented) and as a writer would prepare data
for it (`*_encode`). A case chooses the bytes the file must hold, stores
`encode(bytes)` in the stream and checks `decode(encode(bytes)) == bytes`
here, so the expected file comes from the documented transform and never
from our own decoder.

Standard programs are recognised by the length and CRC-32 of their code,
not by what the code says; their code is not documented. `standard_code`
therefore builds a code of the documented length whose CRC-32 is the
documented one and whose first byte is the exclusive-or checksum of the
others: the identity the decoder looks for, nothing more.
"""

import struct

import lz_stream
import vnk_blocks as v

# type: (code length, CRC-32), in the decoder's search order.
STANDARD = {
    "x86_call": (53, 0xAD576887),
    "x86_call_jump": (57, 0x3CD7E57E),
    "itanium": (120, 0x3769893F),
    "delta": (29, 0x0E06077D),
    "rgb": (149, 0x1C2C5DC8),
    "audio": (216, 0xBC85E701),
    "upper_case": (40, 0x46B9C560),
}


# ---- Numbers, records, programs ----

def put_number(bits, value):
    """A number as the filter machine reads it: 2 bits say how many follow."""
    value &= 0xFFFFFFFF
    if value < 16:
        bits.put(0, 2)
        bits.put(value, 4)
    elif value < 256:
        bits.put(1, 2)
        bits.put(value, 8)
    elif value >= 0xFFFFFF00:
        bits.put(1, 2)
        bits.put(0, 4)
        bits.put(value & 0xFF, 8)
    elif value < 0x10000:
        bits.put(2, 2)
        bits.put(value, 16)
    else:
        bits.put(3, 2)
        bits.put(value >> 16, 16)
        bits.put(value & 0xFFFF, 16)


def record(*, offset=0, length=None, number=None, regs=None, code=None, data=None):
    """A filter record's bytes: first byte, its length and the body.
    `number`: the filter number written out (else the default one);
    `offset`: from the current decode position to the block's start;
    `length`: the block's length (else the one last used with the number);
    `regs`: {register: value}; `code`: a new definition's program;
    `data`: bytes for the global area."""
    first = 0
    body = lz_stream.BitWriter()
    if number is not None:
        first |= 0x80
        put_number(body, number + 1)
    if offset >= 258:
        first |= 0x40
        offset -= 258
    put_number(body, offset)
    if length is not None:
        first |= 0x20
        put_number(body, length)
    if regs:
        first |= 0x10
        body.put(sum(1 << i for i in regs), 7)
        for i in sorted(regs):
            put_number(body, regs[i])
    if code is not None:
        put_number(body, len(code))
        for b in code:
            body.put(b, 8)
    if data is not None:
        first |= 0x08
        put_number(body, len(data))
        for b in data:
            body.put(b, 8)
    body = body.data()
    if len(body) <= 6:
        head = bytes([first | (len(body) - 1)])
    elif len(body) <= 262:
        head = bytes([first | 6, len(body) - 7])
    else:
        head = bytes([first | 7]) + struct.pack(">H", len(body))
    return head + body


def checksum(code):
    """The program's first byte: the exclusive-or of all the others."""
    total = 0
    for b in code[1:]:
        total ^= b
    return total


def standard_code(kind):
    """A code with the identity of a standard program: its length, its CRC-32
    and a correct checksum byte. The first byte and the last five are solved
    for over GF(2) (CRC-32 is affine in the message bits); the bytes between
    them spell the filter's name."""
    length, target = STANDARD[kind]
    label = ("standard %s filter identity " % kind).encode() * 8
    base = bytearray(length)
    base[1:length - 5] = label[:length - 6]
    free = [0] + list(range(length - 5, length))  # byte positions solved for

    def constraints(code):
        """CRC-32 (32 bits) and the checksum of all bytes (8 bits), which must
        be 0 when byte 0 is the exclusive-or of the others."""
        total = 0
        for b in code:
            total ^= b
        return v.crc32(bytes(code)) | total << 32

    origin = constraints(base)
    want = target ^ origin
    # Each free bit changes the constraints by a fixed vector; find the bits
    # whose changes add up to `want` (a basis keyed by highest bit, each
    # vector with the set of free bits that makes it).
    basis = {}
    columns = 0
    for position in free:
        for bit in range(8):
            flipped = bytearray(base)
            flipped[position] ^= 1 << bit
            vector, used = constraints(flipped) ^ origin, 1 << columns
            columns += 1
            for top in sorted(basis, reverse=True):
                if vector >> top & 1:
                    vector ^= basis[top][0]
                    used ^= basis[top][1]
            if vector:
                basis[vector.bit_length() - 1] = (vector, used)
    chosen = 0
    for top in sorted(basis, reverse=True):
        if want >> top & 1:
            want ^= basis[top][0]
            chosen ^= basis[top][1]
    assert want == 0, "the free bits cannot reach this identity"
    code = bytearray(base)
    for j in range(columns):
        if chosen >> j & 1:
            code[free[j // 8]] ^= 1 << (j % 8)
    code = bytes(code)
    assert len(code) == length and v.crc32(code) == target and code[0] == checksum(code)
    return code


# The filter machine's instructions: opcode, operand count, byte-mode bit.
OPCODES = {
    "mov": (0, 2, True), "cmp": (1, 2, True), "add": (2, 2, True), "sub": (3, 2, True),
    "jz": (4, 1, False), "jnz": (5, 1, False), "inc": (6, 1, True), "dec": (7, 1, True),
    "jmp": (8, 1, False), "xor": (9, 2, True), "and": (10, 2, True), "or": (11, 2, True),
    "test": (12, 2, True), "js": (13, 1, False), "jns": (14, 1, False), "jb": (15, 1, False),
    "jbe": (16, 1, False), "ja": (17, 1, False), "jae": (18, 1, False), "push": (19, 1, False),
    "pop": (20, 1, False), "call": (21, 1, False), "ret": (22, 0, False), "not": (23, 1, True),
    "shl": (24, 2, True), "shr": (25, 2, True), "sar": (26, 2, True), "neg": (27, 1, True),
    "pusha": (28, 0, False), "popa": (29, 0, False), "pushf": (30, 0, False), "popf": (31, 0, False),
    "movzx": (32, 2, False), "movsx": (33, 2, False), "xchg": (34, 2, True), "mul": (35, 2, True),
    "div": (36, 2, True), "adc": (37, 2, True), "sbb": (38, 2, True), "nop": (39, 0, False),
}
JUMPS = {"jz", "jnz", "jmp", "js", "jns", "jb", "jbe", "ja", "jae", "call"}


def put_operand(bits, operand, byte_mode):
    """("r", n) a register; ("i", value) an immediate; ("m", reg, base) memory
    at a register plus a base (the short form when the base is 0, the long
    one with "mb"); ("m", None, address) memory at an address."""
    kind = operand[0]
    if kind == "r":
        bits.put(8 | operand[1], 4)
    elif kind == "i":
        bits.put(0, 2)
        if byte_mode:
            bits.put(operand[1], 8)
        else:
            put_number(bits, operand[1])
    elif operand[1] is None:
        bits.put(0b0111, 4)
        put_number(bits, operand[2])
    elif operand[2] == 0 and kind == "m":
        bits.put(0b010, 3)
        bits.put(operand[1], 3)
    else:
        bits.put(0b0110, 4)
        bits.put(operand[1], 3)
        put_number(bits, operand[2])


def jump_value(relative):
    """A jump's target as coded: relative to the jump's own index."""
    if 0 <= relative <= 7:
        return relative
    if -8 <= relative <= -1:
        return relative + 16
    if 8 <= relative <= 127:
        return relative + 8
    if -128 <= relative <= -9:
        return relative + 264
    assert relative >= 0
    return relative + 256


def assemble(commands, const_data=b""):
    """A program's code: the checksum byte, the static-data flag (and data),
    then the commands, each (name, byte mode, operands...); a jump's operand
    is the target command's index. No-operations after the last command fill
    the last byte, so that no command is decoded from padding."""
    bits = lz_stream.BitWriter()
    bits.put(1 if const_data else 0, 1)
    if const_data:
        put_number(bits, len(const_data) - 1)
        for b in const_data:
            bits.put(b, 8)
    for index, (name, byte_mode, *operands) in enumerate(commands):
        opcode, count, has_byte_mode = OPCODES[name]
        assert len(operands) == count and (has_byte_mode or not byte_mode)
        if opcode < 8:
            bits.put(opcode, 4)
        else:
            bits.put(opcode + 24, 6)
        if has_byte_mode:
            bits.put(1 if byte_mode else 0, 1)
        if name in JUMPS:
            operands = [("i", jump_value(operands[0] - index))]
        for operand in operands:
            put_operand(bits, operand, byte_mode)
    assert bits.count % 2 == 0, "an odd bit count cannot be filled with no-operations"
    while bits.count:
        bits.put(OPCODES["nop"][0] + 24, 6)
    code = bits.data()
    return bytes([checksum(b"\0" + code)]) + code


# ---- The standard transforms, as the decoder applies them ----

def s32(data, at):
    return struct.unpack_from("<i", data, at)[0]


def x86_decode(data, offset, jumps):
    """Types 1 (E8) and 2 (E8 and E9): absolute addresses back to relative."""
    out = bytearray(data)
    n = len(out)
    i = 0
    while i < n - 4:
        b = out[i]
        i += 1
        if b == 0xE8 or (jumps and b == 0xE9):
            a = s32(out, i)
            p = i + offset
            if a < 0 and a + p >= 0:
                struct.pack_into("<i", out, i, a + 0x1000000)
            elif 0 <= a < 0x1000000:
                struct.pack_into("<i", out, i, a - p)
            i += 4
    return bytes(out)


def x86_encode(data, offset, jumps):
    """Relative addresses to the absolute form that the decoder turns back."""
    out = bytearray(data)
    n = len(out)
    i = 0
    while i < n - 4:
        b = out[i]
        i += 1
        if b == 0xE8 or (jumps and b == 0xE9):
            r = s32(out, i)
            p = i + offset
            if -p <= r < 0x1000000 - p:
                struct.pack_into("<i", out, i, r + p)
            elif 0x1000000 - p <= r < 0x1000000:
                struct.pack_into("<i", out, i, r - 0x1000000)
            i += 4
    return bytes(out)


ITANIUM_MASKS = [4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0]


def itanium(data, offset, sign):
    """Type 3: the 20-bit branch field of each slot whose opcode field is 5,
    less (decoding) or plus (encoding) the bundle's number."""
    out = bytearray(data)
    n = len(out)
    bundle = offset // 16
    i = 0
    while i < n - 21:
        t = (out[i] & 0x1F) - 16
        if t >= 0 and ITANIUM_MASKS[t]:
            word = int.from_bytes(out[i:i + 16], "little")
            for k in range(3):
                if ITANIUM_MASKS[t] >> k & 1:
                    s = 41 * k + 5
                    if word >> (s + 37) & 0xF == 5:
                        field = (word >> (s + 13)) & 0xFFFFF
                        field = (field + sign * bundle) & 0xFFFFF
                        word = word & ~(0xFFFFF << (s + 13)) | field << (s + 13)
            out[i:i + 16] = word.to_bytes(16, "little")
        i += 16
        bundle += 1
    return bytes(out)


def delta_decode(data, channels):
    n = len(data)
    out = bytearray(n)
    src = 0
    for c in range(channels):
        prev = 0
        for j in range(c, n, channels):
            prev = (prev - data[src]) & 0xFF
            out[j] = prev
            src += 1
    return bytes(out)


def delta_encode(data, channels):
    stored = bytearray()
    for c in range(channels):
        prev = 0
        for j in range(c, len(data), channels):
            stored.append((prev - data[j]) & 0xFF)
            prev = data[j]
    return bytes(stored)


def rgb_predict(out, i, width, prev):
    u = i - width
    if u < 3:
        return prev
    up, up_left = out[u], out[u - 3]
    pred = prev + up - up_left
    pa, pb, pc = abs(pred - prev), abs(pred - up), abs(pred - up_left)
    if pa <= pb and pa <= pc:
        return prev
    return up if pb <= pc else up_left


def rgb_decode(data, stride, pos_r):
    n = len(data)
    width = stride - 3
    out = bytearray(n)
    src = 0
    for c in range(3):
        prev = 0
        for i in range(c, n, 3):
            prev = out[i] = (rgb_predict(out, i, width, prev) - data[src]) & 0xFF
            src += 1
    for i in range(pos_r, n - 2, 3):
        g = out[i + 1]
        out[i] = (out[i] + g) & 0xFF
        out[i + 2] = (out[i + 2] + g) & 0xFF
    return bytes(out)


def rgb_encode(data, stride, pos_r):
    n = len(data)
    width = stride - 3
    assert width % 3 == 0, "the row above must be of the same colour"
    out = bytearray(data)
    for i in range(pos_r, n - 2, 3):
        g = out[i + 1]
        out[i] = (out[i] - g) & 0xFF
        out[i + 2] = (out[i + 2] - g) & 0xFF
    stored = bytearray()
    for c in range(3):
        prev = 0
        for i in range(c, n, 3):
            stored.append((rgb_predict(out, i, width, prev) - out[i]) & 0xFF)
            prev = out[i]
    return bytes(stored)


def signed_byte(value):
    value &= 0xFF
    return value - 256 if value >= 128 else value


def audio(data, channels, encoding):
    """Type 5, both ways: the decoder's predictor, which the writer runs with
    the input byte chosen so that the output is the wanted one."""
    n = len(data)
    result = bytearray(n)
    src = 0
    for c in range(channels):
        prev_byte = prev_delta = d1 = d2 = d3 = k1 = k2 = k3 = 0
        dif = [0] * 7
        counter = 0
        for i in range(c, n, channels):
            d3 = d2
            d2 = prev_delta - d1
            d1 = prev_delta
            predicted = (((8 * prev_byte + k1 * d1 + k2 * d2 + k3 * d3) & 0xFFFFFFFF) >> 3) & 0xFF
            if encoding:
                cur = (predicted - data[i]) & 0xFF
                result[src] = cur
            else:
                cur = data[src]
            src += 1
            predicted = (predicted - cur) & 0xFFFFFFFF
            if not encoding:
                result[i] = predicted & 0xFF
            prev_delta = signed_byte(predicted - prev_byte)
            prev_byte = predicted
            d = signed_byte(cur) * 8
            for k, term in enumerate((d, d - d1, d + d1, d - d2, d + d2, d - d3, d + d3)):
                dif[k] = (dif[k] + abs(term)) & 0xFFFFFFFF
            if counter % 32 == 0:
                smallest = dif.index(min(dif))
                dif = [0] * 7
                if smallest == 1 and k1 >= -16:
                    k1 -= 1
                elif smallest == 2 and k1 < 16:
                    k1 += 1
                elif smallest == 3 and k2 >= -16:
                    k2 -= 1
                elif smallest == 4 and k2 < 16:
                    k2 += 1
                elif smallest == 5 and k3 >= -16:
                    k3 -= 1
                elif smallest == 6 and k3 < 16:
                    k3 += 1
            counter += 1
    return bytes(result)


def upper_case_decode(data):
    out = bytearray()
    i = 0
    while i < len(data):
        b = data[i]
        i += 1
        if b != 2:
            out.append(b)
        else:
            y = data[i]
            i += 1
            out.append(2 if y == 2 else (y - 32) & 0xFF)
    return bytes(out)


def upper_case_encode(data):
    """Capitals as 2 and the small letter; a byte 2 as 2, 2."""
    out = bytearray()
    for b in data:
        if b == 2:
            out += b"\x02\x02"
        elif 0x41 <= b <= 0x5A:
            out += bytes([2, b + 32])
        else:
            out.append(b)
    return bytes(out)


# ---- A program of our own for the filter machine ----

# out[i] = (in[i] XOR key) + addend, written after the block (at address n):
# the key is the program's static data, the addend the record's data, so
# both reach the global area; a subroutine does the arithmetic.
XOR_ADD_KEY = 0x5A
XOR_ADD_PROGRAM = assemble([
    ("mov", False, ("r", 1), ("r", 4)),                # r1 = n, where the output goes
    ("mov", False, ("m", None, 0x3C020), ("r", 1)),    # output address; its length stays n
    ("mov", False, ("r", 0), ("i", 0)),                # r0 = i
    ("cmp", False, ("r", 0), ("r", 4)),                # 3: loop
    ("jae", False, 12),
    ("movzx", False, ("r", 2), ("m", 0, 0)),
    ("call", False, 13),
    ("mov", False, ("r", 5), ("r", 1)),
    ("add", False, ("r", 5), ("r", 0)),
    ("mov", True, ("mb", 5, 0), ("r", 2)),             # one byte to n + i
    ("inc", False, ("r", 0)),
    ("jmp", False, 3),
    ("ret", False),                                    # 12: the stack is empty, the run ends
    ("xor", True, ("r", 2), ("m", None, 0x3C041)),     # 13: static data after 1 byte of record data
    ("add", True, ("r", 2), ("m", None, 0x3C040)),     # the record's data
    ("ret", False),
], const_data=bytes([XOR_ADD_KEY]))


def xor_add_decode(data, addend):
    return bytes(((b ^ XOR_ADD_KEY) + addend) & 0xFF for b in data)


def xor_add_encode(data, addend):
    return bytes(((b - addend) & 0xFF) ^ XOR_ADD_KEY for b in data)


# ---- Contents the filters are meant for ----

def machine_code(size, seed):
    """Bytes with E8 and E9 followed by relative addresses of every kind the
    transform tells apart (near, the far end of the 16 MiB range, out of it,
    negative), and E8 in the last four bytes, which is not scanned."""
    import random
    rng = random.Random(seed)
    out = bytearray()
    targets = [0x10, -6, -20, 0x00FFFFF0, 0x7FFFFFFF, -0x7FFFFFF0, 0x123456, -0x1000]
    while len(out) < size - 14:
        out += bytes(rng.choice([0x55, 0x8B, 0x89, 0x90, 0xC3, 0x0F]) for _ in range(rng.randrange(1, 6)))
        out.append(rng.choice([0xE8, 0xE9]))
        out += struct.pack("<i", rng.choice(targets))
    return bytes(out) + bytes(size - 4 - len(out)) + b"\xE8\x01\x02\x03"


def itanium_code(bundles, seed):
    """Bundles of every template, branch opcodes (5) in some slots."""
    import random
    rng = random.Random(seed)
    out = bytearray()
    for index in range(bundles):
        word = int.from_bytes(bytes(rng.randrange(256) for _ in range(16)), "little")
        word = word & ~0x1F | (index % 32)
        for k in range(3):
            s = 41 * k + 5
            if rng.random() < 0.6:
                word = word & ~(0xF << (s + 37)) | 5 << (s + 37)
        out += word.to_bytes(16, "little")
    return bytes(out) + b"tail!"


def picture(width, height):
    """A smooth RGB picture, rows of width pixels."""
    return bytes(((x * 7 + y * 3) & 0xFF, (x * y) & 0xFF, (200 - x * 5 + y) & 0xFF)[c]
                 for y in range(height) for x in range(width) for c in range(3))


def sound(samples, channels):
    import math
    return bytes(int(128 + 100 * math.sin(i * (0.05 + 0.03 * c)) + 20 * math.sin(i * 0.31)) & 0xFF
                 for i in range(samples) for c in range(channels))


TEXT = (b"Upper Case Letters Are Escaped By The Writer. A LINE IN CAPITALS, and a byte two: \x02, then "
        b"Mixed Text Again.\r\n") * 6


# ---- The cases ----

def single_filter_item(prefix, stored, rec, suffix):
    """One LZ item: literals, a filter record in the middle of the block,
    the block's bytes (literals, and a match inside them), the rest."""
    e = lz_stream.Emitter()
    e.start_block()
    e.literal(prefix)
    e.filter_record(rec)
    half = len(stored) // 2
    e.literal(stored[:half])
    e.literal(stored[half:])
    e.literal(suffix)
    return e.end_item(False)


def add_cases(case, plain):
    prefix = b"Bytes before the filtered block. " * 3
    suffix = b" and bytes after it."
    offset = len(prefix)  # the block's position in the item: regs[6]
    code = machine_code(900, 1)
    standard = [
        ("x86_call", code, lambda d: x86_encode(d, offset, False), lambda d: x86_decode(d, offset, False), {},
         "the x86 call filter: E8 addresses made relative from the block's place in the item, the three "
         "ranges of values, E9 left alone"),
        ("x86_call_jump", code, lambda d: x86_encode(d, offset, True), lambda d: x86_decode(d, offset, True), {},
         "the x86 call and jump filter: E8 and E9"),
        ("itanium", itanium_code(40, 2), lambda d: itanium(d, offset, +1), lambda d: itanium(d, offset, -1), {},
         "the Itanium branch filter: every template, branch slots less the bundle number"),
        ("delta", sound(300, 3), lambda d: delta_encode(d, 3), lambda d: delta_decode(d, 3), {0: 3},
         "the delta filter, 3 channels from register 0"),
        ("rgb", picture(20, 16), lambda d: rgb_encode(d, 63, 2), lambda d: rgb_decode(d, 63, 2), {0: 63, 1: 2},
         "the RGB filter: rows of 20 pixels (register 0 = 63), the green sum from position 2 (register 1)"),
        ("audio", sound(1500, 2), lambda d: audio(d, 2, True), lambda d: audio(d, 2, False), {0: 2},
         "the audio filter, 2 channels: the predictor with its adapting weights"),
        ("upper_case", TEXT, upper_case_encode, upper_case_decode, {},
         "the upper-case filter: escaped capitals and an escaped 2; the output is shorter than the block"),
    ]
    for kind, original, encode, decode, regs, proves in standard:
        stored = encode(original)
        assert decode(stored) == original and stored != original
        packed, window = single_filter_item(prefix, stored, record(length=len(stored), regs=regs,
                                                                    code=standard_code(kind)), suffix)
        contents = prefix + original + suffix
        assert window == prefix + stored + suffix
        name = "filter_%s" % kind
        case(name, [(name + ".vnk", plain(v.entry_block(
            (kind + ".bin").encode(), packed, method=0x33, unpacked_size=len(contents),
            data_crc=v.crc32(contents))))], expect_exit=0, files={kind + ".bin": contents}, lines=[kind + ".bin"],
            proves=proves + "; recognised by its code's length and CRC-32 (a code made to carry that identity)")

    # A program of our own, run by the interpreter, used twice with other
    # record data; then, in an item of its own, a program whose checksum byte
    # is wrong, which leaves its block as it is.
    first = bytes(range(256)) * 2
    second = b"the second block of the same program" * 4
    e = lz_stream.Emitter()
    e.start_block()
    e.literal(prefix)
    e.filter_record(record(length=len(first), code=XOR_ADD_PROGRAM, data=b"\x07"))
    e.literal(xor_add_encode(first, 7))
    e.literal(b" between ")
    e.filter_record(record(number=0, length=len(second), data=b"\xF0"))
    e.literal(xor_add_encode(second, 0xF0))
    packed, window = e.end_item(False)
    contents = prefix + first + b" between " + second
    assert window == prefix + xor_add_encode(first, 7) + b" between " + xor_add_encode(second, 0xF0)
    bad = bytes([XOR_ADD_PROGRAM[0] ^ 1]) + XOR_ADD_PROGRAM[1:]
    unchanged = b"a block under a program whose checksum does not match"
    bad_packed, bad_window = single_filter_item(b"", unchanged, record(length=len(unchanged), code=bad, data=b"\x07"),
                                                b"")
    case("filter_vm_program", [("filter_vm_program.vnk", plain(
        v.entry_block(b"program.bin", packed, method=0x33, unpacked_size=len(contents), data_crc=v.crc32(contents)),
        v.entry_block(b"bad_checksum.txt", bad_packed, method=0x33, unpacked_size=len(unchanged),
                      data_crc=v.crc32(unchanged))))],
        expect_exit=0, files={"program.bin": contents, "bad_checksum.txt": unchanged},
        lines=["program.bin", "bad_checksum.txt"],
        proves="a program of our own run by the interpreter (static data, record data in the global area, a "
               "loop, a call and returns, byte stores, its output placed after the block), used again with other "
               "record data; a program whose checksum byte is wrong leaves its block unchanged")

    # Several filters in one item: records in the middle of LZ blocks, two
    # definitions, a block that starts 258 bytes and more after its record,
    # a definition used again (by number, with its saved length) in a later
    # block of the item.
    delta_data = sound(400, 2)
    x86_offset_gap = b"plain bytes between the record and its block. " * 7  # 329 bytes
    jump_data = machine_code(500, 3)
    later = sound(400, 2)[::-1]
    e = lz_stream.Emitter()
    e.start_block()
    e.literal(b"head of the item. ")
    e.filter_record(record(length=len(delta_data), regs={0: 2}, code=standard_code("delta")))
    e.literal(delta_encode(delta_data, 2))
    e.literal(b" middle ")
    e.long(30, 200)
    e.filter_record(record(number=1, offset=len(x86_offset_gap), length=len(jump_data),
                           code=standard_code("x86_call_jump")))
    e.literal(x86_offset_gap)
    jump_at = len(e.output)
    e.literal(x86_encode(jump_data, jump_at, True))
    e.new_tables(keep=True)
    e.literal(b" a new LZ block ")
    e.filter_record(record(number=0, regs={0: 2}))
    e.literal(delta_encode(later, 2))
    e.literal(b" end.")
    packed, window = e.end_item(False)
    contents = window.replace(delta_encode(delta_data, 2), delta_data).replace(
        x86_encode(jump_data, jump_at, True), jump_data).replace(delta_encode(later, 2), later)
    assert len(contents) == len(window) and contents[jump_at:jump_at + len(jump_data)] == jump_data
    case("filters_in_lz_blocks", [("filters_in_lz_blocks.vnk", plain(v.entry_block(
        b"several.bin", packed, method=0x34, unpacked_size=len(contents), data_crc=v.crc32(contents))))],
        expect_exit=0, files={"several.bin": contents}, lines=["several.bin"],
        proves="two filters in one LZ block, each record in the middle of the block; a block starting 329 bytes "
               "after its record (the 258 step); a definition used again by number in the next LZ block, with "
               "its saved length")

    # Two filters on the same block: the second runs on the first's output.
    chained = sound(600, 1)
    stored = x86_encode(delta_encode(chained, 1), offset, False)
    e = lz_stream.Emitter()
    e.start_block()
    e.literal(prefix)
    e.filter_record(record(length=len(stored), code=standard_code("x86_call")))
    e.filter_record(record(number=1, length=len(stored), regs={0: 1}, code=standard_code("delta")))
    e.literal(stored)
    packed, window = e.end_item(False)
    contents = prefix + chained
    assert delta_decode(x86_decode(stored, offset, False), 1) == chained
    case("filters_chained", [("filters_chained.vnk", plain(v.entry_block(
        b"chained.bin", packed, method=0x33, unpacked_size=len(contents), data_crc=v.crc32(contents))))],
        expect_exit=0, files={"chained.bin": contents}, lines=["chained.bin"],
        proves="two filters on the same block: the second (delta) runs on the output of the first (x86 call)")

    # A block that is not decoded in full when the window is flushed near
    # its end, and that wraps around the window's end.
    e = lz_stream.Emitter()
    e.start_block()
    lz_stream.far_history(e, lz_stream.WINDOW - 1500)
    wrapped = machine_code(4000, 4)
    at = len(e.output)
    e.filter_record(record(length=len(wrapped), code=standard_code("x86_call")))
    e.literal(x86_encode(wrapped, at, False))
    e.literal(b" after the wrapped block")
    packed, window = e.end_item(False)
    contents = window[:at] + wrapped + window[at + len(wrapped):]
    assert at < lz_stream.WINDOW < at + len(wrapped)
    case("filter_window_end", [("filter_window_end.vnk", plain(v.entry_block(
        b"wrapped.bin", packed, method=0x35, unpacked_size=len(contents), data_crc=v.crc32(contents))))],
        expect_exit=0, files={"wrapped.bin": contents},
        proves="a filtered block held back by the flush near the window's end (it is not decoded in full) and "
               "copied to the filter machine in two pieces across the window's end")
