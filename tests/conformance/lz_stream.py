"""A plain LZ stream writer, from the format's documentation, for the
reference archives.

It does not search for matches: a case is written as a list of tokens
(literals, matches of each kind, block and item ends) chosen to reach the
features under test, and `Emitter` both codes the tokens and carries them out
on a plain byte list, which gives the bytes the decoder must produce. Codes
are canonical prefix codes built from the block's symbol counts (Huffman,
flattened when a code would pass 15 bits). Correctness over ratio.
"""

import heapq
import random

import vnk_blocks as v

LENGTH_BASES = [0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 112,
                128, 160, 192, 224]
LENGTH_BITS = [0] * 8 + [1] * 4 + [2] * 4 + [3] * 4 + [4] * 4 + [5] * 4
DIST_BITS = []
for bits, count in enumerate([4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 14, 0, 12]):
    DIST_BITS += [bits] * count
DIST_BASES = [0]
for bits in DIST_BITS[:-1]:
    DIST_BASES.append(DIST_BASES[-1] + (1 << bits))
SHORT_BASES = [0, 4, 8, 16, 32, 64, 128, 192]
SHORT_BITS = [2, 2, 3, 4, 5, 6, 6, 6]

MAIN_SYMBOLS, DIST_SYMBOLS, LOW_SYMBOLS, REP_SYMBOLS = 299, 60, 17, 28
TABLE_SIZES = [MAIN_SYMBOLS, DIST_SYMBOLS, LOW_SYMBOLS, REP_SYMBOLS]
WINDOW = 1 << 22


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def put(self, value, bits):
        assert 0 <= value < (1 << bits) or bits == 0
        for i in range(bits - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.acc)
                self.acc = self.count = 0

    def align(self):
        while self.count:
            self.put(0, 1)

    def data(self):
        self.align()
        return bytes(self.out)


def slot_of(value, bases):
    slot = 0
    while slot + 1 < len(bases) and bases[slot + 1] <= value:
        slot += 1
    return slot


def code_lengths(counts, limit=15):
    """Huffman code lengths for `counts`; flat lengths when one would pass
    `limit`. A single used symbol gets length 1."""
    used = [i for i, c in enumerate(counts) if c]
    lengths = [0] * len(counts)
    if not used:
        return lengths
    if len(used) == 1:
        lengths[used[0]] = 1
        return lengths
    heap = [(counts[i], i, [i]) for i in used]
    heapq.heapify(heap)
    tie = len(counts)
    while len(heap) > 1:
        c1, _, s1 = heapq.heappop(heap)
        c2, _, s2 = heapq.heappop(heap)
        for s in s1 + s2:
            lengths[s] += 1
        heapq.heappush(heap, (c1 + c2, tie, s1 + s2))
        tie += 1
    if max(lengths) > limit:
        flat = max(1, (len(used) - 1).bit_length())
        for i in used:
            lengths[i] = flat
    return lengths


def canonical_codes(lengths):
    """Codes as the decoder's table builder assigns them: by length, then by
    symbol value."""
    codes = {}
    code = 0
    for length in range(1, 16):
        for symbol, l in enumerate(lengths):
            if l == length:
                codes[symbol] = (code, length)
                code += 1
        code <<= 1
    return codes


class Emitter:
    """Codes tokens into one LZ stream and keeps the decoder's state and
    output alongside. A block's tokens are collected first, so that its
    code lengths can follow their counts."""

    def __init__(self):
        self.bits = BitWriter()
        self.output = bytearray()   # everything decoded, all items
        self.item_start = 0
        self.recent = [0, 0, 0, 0]
        self.prev_dist = self.prev_len = 0
        self.prior = [0] * 404
        self.block = []          # (table, symbol, [(extra value, bits)]) of the open block
        self.low_value = 0
        self.low_repeats = 0
        self.pending_header = None  # (keep bit, overrides) for the block being collected
        self.keep_tables = False

    # -- tokens --
    def literal(self, data):
        for b in data:
            self._symbol(0, b)
            self.output.append(b)

    def _copy(self, length, dist):
        assert 1 <= dist <= len(self.output), "a match reaches before the first byte"
        for _ in range(length):
            self.output.append(self.output[-dist])

    def _push_dist(self, dist):
        self.recent = [dist] + self.recent[:3]

    def repeat_last(self):
        self._symbol(0, 258)
        if self.prev_len:
            self._copy(self.prev_len, self.prev_dist)

    def repeat(self, k, length):
        dist = self.recent[k]
        self.recent = [dist] + self.recent[:k] + self.recent[k + 1:]
        slot = slot_of(length - 2, LENGTH_BASES)
        self._symbol(0, 259 + k)
        self._symbol(3, slot, [(length - 2 - LENGTH_BASES[slot], LENGTH_BITS[slot])])
        self.prev_dist, self.prev_len = dist, length
        self._copy(length, dist)

    def short(self, dist):
        slot = slot_of(dist - 1, SHORT_BASES)
        self._symbol(0, 263 + slot, [(dist - 1 - SHORT_BASES[slot], SHORT_BITS[slot])])
        self._push_dist(dist)
        self.prev_dist, self.prev_len = dist, 2
        self._copy(2, dist)

    def long(self, length, dist, low_repeat=False):
        """A long match of `length` bytes in all (3 to 260, plus one from
        distance 8,192 and one more from 262,144). `low_repeat` codes the
        low-distance symbol 16."""
        coded = length - (dist >= 0x2000) - (dist >= 0x40000)
        slot = slot_of(coded - 3, LENGTH_BASES)
        extra = coded - 3 - LENGTH_BASES[slot]
        assert extra < (1 << LENGTH_BITS[slot]) and slot < 28
        dslot = slot_of(dist - 1, DIST_BASES)
        dextra = dist - 1 - DIST_BASES[dslot]
        bits = DIST_BITS[dslot]
        self._symbol(0, 271 + slot, [(extra, LENGTH_BITS[slot])])
        if bits and dslot > 9:
            high = [(dextra >> 4, bits - 4)] if bits > 4 else []
            self._symbol(1, dslot, high)
            low = dextra & 15
            if self.low_repeats > 0:
                assert low == self.low_value, "a repeated low-distance value must be the one kept"
                self.low_repeats -= 1
            elif low_repeat:
                assert low == self.low_value
                self._symbol(2, 16)
                self.low_repeats = 15
            else:
                self._symbol(2, low)
                self.low_value = low
        else:
            self._symbol(1, dslot, [(dextra, bits)] if bits else [])
        self._push_dist(dist)
        self.prev_dist, self.prev_len = dist, length
        self._copy(length, dist)

    def filter_record(self, record):
        """Main symbol 257 and a filter record's bytes, eight bits each."""
        self._symbol(0, 257, [(b, 8) for b in record])

    def _symbol(self, table, symbol, extras=()):
        self.block.append((table, symbol, list(extras)))

    # -- blocks and items --
    def start_block(self, keep=False):
        """Opens an LZ block; with `keep` its lengths are coded relative to
        the previous block's. Every header clears the low-distance state."""
        self.pending_header = keep
        self.low_value = self.low_repeats = 0

    def new_tables(self, keep=False):
        """Symbol 256 with bit 1: a new block header follows in this item."""
        self._symbol(0, 256, [(1, 1)])
        self._flush_block()
        self.start_block(keep)

    def end_item(self, keep_tables):
        """Symbol 256 with bits 0 and then 0 (the next solid item keeps the
        tables) or 1 (it starts with a header). Returns the item's bytes."""
        self._symbol(0, 256, [(0, 1), (0 if keep_tables else 1, 1)])
        self._flush_block()
        data = self.bits.data()
        produced = bytes(self.output[self.item_start:])
        self.bits = BitWriter()
        self.item_start = len(self.output)
        self.keep_tables = keep_tables
        return data, produced

    def start_solid_item(self):
        """The next item of a solid run: with kept tables its symbols go on
        under the same codes (no header); otherwise a header follows."""
        if not self.keep_tables:
            self.start_block()

    def _flush_block(self):
        header = self.pending_header
        if header is not None:
            counts = [[0] * n for n in TABLE_SIZES]
            for table, symbol, _ in self.block:
                counts[table][symbol] += 1
            lengths = []
            for table in range(4):
                lengths += code_lengths(counts[table])
            self._write_header(lengths, header)
            self.codes = [canonical_codes(lengths[a:b]) for a, b in
                          ((0, 299), (299, 359), (359, 376), (376, 404))]
            self.pending_header = None
        for table, symbol, extras in self.block:
            code, length = self.codes[table][symbol]
            self.bits.put(code, length)
            for value, bits in extras:
                self.bits.put(value, bits)
        self.block = []

    def _write_header(self, lengths, keep):
        self.bits.align()
        self.bits.put(0, 1)
        self.bits.put(1 if keep else 0, 1)
        if not keep:
            self.prior = [0] * 404
        # The 404 lengths as code-length symbols: 0-15 relative to the prior
        # lengths, 18/19 runs of zeros (when the prior entries are zero too,
        # since a run sets entries to 0 whatever they were), 16/17 repeats.
        symbols = []
        i = 0
        while i < 404:
            run = 1
            while i + run < 404 and lengths[i + run] == 0 and lengths[i] == 0:
                run += 1
            if lengths[i] == 0 and run >= 3:
                run = min(run, 138)
                symbols.append((18, run - 3, 3) if run <= 10 else (19, run - 11, 7))
                i += run
                continue
            same = 0
            while (i > 0 and i + same < 404 and lengths[i + same] == lengths[i - 1] and same < 138):
                same += 1
            if same >= 3:
                symbols.append((16, same - 3, 3) if same <= 10 else (17, same - 11, 7))
                i += same
                continue
            symbols.append(((lengths[i] - self.prior[i]) % 16, 0, 0))
            i += 1
        counts = [0] * 20
        for s, _, _ in symbols:
            counts[s] += 1
        meta = code_lengths(counts)
        # The 20 four-bit lengths, with 15 escaped and zero runs coded.
        j = 0
        while j < 20:
            if meta[j] == 0:
                run = 1
                while j + run < 20 and meta[j + run] == 0 and run < 17:
                    run += 1
                if run >= 3:  # a count of 0 would mean the length 15
                    self.bits.put(15, 4)
                    self.bits.put(run - 2, 4)
                    j += run
                    continue
            if meta[j] == 15:
                self.bits.put(15, 4)
                self.bits.put(0, 4)
            else:
                self.bits.put(meta[j], 4)
            j += 1
        codes = canonical_codes(meta)
        for s, value, bits in symbols:
            code, length = codes[s]
            self.bits.put(code, length)
            if bits:
                self.bits.put(value, bits)
        self.prior = list(lengths)


def lz_item(tokens_fn, keep=False):
    """One non-solid item from `tokens_fn(emitter)`: (packed, unpacked)."""
    e = Emitter()
    e.start_block()
    tokens_fn(e)
    return e.end_item(keep)


def all_kinds(e):
    """Every kind of token, every short-distance slot and length slot."""
    rng = random.Random(29)
    e.repeat_last()  # before any match: nothing
    e.literal(b"The reference stream begins. ")
    e.literal(bytes(rng.randrange(256) for _ in range(300)))
    for dist in (1, 4, 5, 8, 9, 16, 17, 32, 33, 64, 65, 128, 129, 192, 193, 256):
        e.short(dist)
    e.literal(b"x")
    e.long(10, 1)  # distance 1 repeats the last byte
    for slot in range(28):
        e.long(3 + LENGTH_BASES[slot] + (1 << LENGTH_BITS[slot]) - 1, 7 + slot)
    for dist in (1, 2, 3, 4, 5, 6, 8, 12, 16, 24, 32, 48, 64, 96, 127):  # slots 0 to 9 and beyond
        e.long(5, dist)
    for k in range(4):
        e.repeat(k, 2 + k * 40)
    e.repeat_last()
    e.repeat(0, 257)
    e.literal(b" and goes on.")


def far_history(e, size):
    """Bytes that differ wherever they are looked at: random literals, then
    matches from varying distances interleaved with literals."""
    rng = random.Random(size)
    e.literal(bytes(rng.randrange(256) for _ in range(512)))
    while len(e.output) - e.item_start < size:
        e.long(200, rng.randrange(1, min(len(e.output) - e.item_start, WINDOW)))
        e.literal(bytes([rng.randrange(256)]))


def far_matches(e):
    far_history(e, 270000)
    # Distances across the length adjustments, with high and low bits.
    for dist in (8191, 8192, 8193, 100000, 262143, 262144, 262145):
        e.long(50, dist)
    # Low-distance symbol 16: this match and the next 15 with a slot above 9
    # take the kept low bits without a symbol.
    e.long(20, 1000 * 16 + 5)
    e.long(20, 2000 * 16 + 5, low_repeat=True)
    for i in range(15):
        e.long(20, (3000 + i * 100) * 16 + 5)
    e.long(20, 70001)


def add_cases(case, archive, plain):
    """The compressed cases (LZ) of the reference set."""
    packed, unpacked = lz_item(all_kinds)
    levels = []
    files = {}
    for level, method in enumerate(range(0x31, 0x36), 1):
        name = "level%d.txt" % level
        levels.append(v.entry_block(name.encode(), packed, method=method, unpacked_size=len(unpacked),
                                    data_crc=v.crc32(unpacked), version=29 if level % 2 else 36))
        files[name] = unpacked
    case("lz_each_level", [("lz_each_level.vnk", plain(*levels))], expect_exit=0, files=files,
         lines=list(files),
         proves="LZ items under methods 0x31 to 0x35, versions 29 and 36: literals, every short-distance "
                "slot, every length slot, long matches of distance slots 0-9 and beyond, the four repeat "
                "matches, repeat-last (also before any match)")

    packed, unpacked = lz_item(far_matches)
    case("lz_far_matches", [("lz_far_matches.vnk", plain(
        v.entry_block(b"far.bin", packed, method=0x35, unpacked_size=len(unpacked), data_crc=v.crc32(unpacked))))],
        expect_exit=0, files={"far.bin": unpacked},
        proves="long distances: the length adjustments at 8,192 and 262,144, high distance bits, "
               "low-distance symbol 16 and its 15 repeats")

    def table_changes(e):
        e.literal(b"first block: " + bytes(range(32, 127)))
        e.long(40, 50)
        e.new_tables(keep=True)  # lengths relative to the previous block's
        e.literal(b"second block, other symbols: " + bytes(range(0x80, 0xC0)))
        e.short(3)
        e.new_tables(keep=False)  # lengths from zero
        e.literal(b"third block")
        e.repeat(1, 30)
        e.long(100, 200)
    packed, unpacked = lz_item(table_changes)
    case("lz_table_changes", [("lz_table_changes.vnk", plain(
        v.entry_block(b"tables.txt", packed, method=0x33, unpacked_size=len(unpacked),
                      data_crc=v.crc32(unpacked))))],
        expect_exit=0, files={"tables.txt": unpacked},
        proves="block changes inside an item: new tables relative to the previous lengths and from zero")

    # A solid run: the second item reuses the tables and reaches into the
    # first item's bytes; the third starts with a header of its own.
    e = Emitter()
    e.start_block()
    e.literal(b"solid one: the shared words come back later. ")
    e.literal(bytes(random.Random(3).randrange(256) for _ in range(200)))
    e.long(40, 240)  # the kinds of symbol that the second item uses under these codes
    e.repeat(0, 20)
    one = e.end_item(keep_tables=True)
    e.start_solid_item()
    e.long(40, 240)
    e.literal(b" solid two")
    e.repeat(0, 20)
    two = e.end_item(keep_tables=False)
    e.start_solid_item()
    e.literal(b"solid three ")
    e.long(60, len(e.output) - 5)
    three = e.end_item(keep_tables=False)
    blocks = []
    files = {}
    for index, (packed, unpacked) in enumerate((one, two, three)):
        name = "solid%d.bin" % (index + 1)
        blocks.append(v.entry_block(name.encode(), packed, method=0x33, unpacked_size=len(unpacked),
                                    data_crc=v.crc32(unpacked), flags=v.SOLID if index else 0))
        files[name] = unpacked
    case("lz_solid", [("lz_solid.vnk", plain(*blocks, main_flags=v.MAIN_SOLID))], expect_exit=0, files=files,
         lines=list(files), proves="a solid run: kept tables, matches into the previous item, a new header")
    case("lz_solid_selected", [("lz_solid_selected.vnk", plain(*blocks, main_flags=v.MAIN_SOLID))],
         expect_exit=0, args=["solid3.bin"], files={"solid3.bin": files["solid3.bin"]},
         lines=["solid3.bin"], proves="a solid run extracting only its last item: the others are decoded "
                                      "without output")

    # The window at its end: more than 4 MiB, matches across the wrap.
    def wrap(e):
        far_history(e, WINDOW + 50000)
        e.long(260, 4000000)
        e.long(250, 123457)
    packed, unpacked = lz_item(wrap)
    case("lz_window_end", [("lz_window_end.vnk", plain(
        v.entry_block(b"wrap.bin", packed, method=0x35, unpacked_size=len(unpacked), data_crc=v.crc32(unpacked))))],
        expect_exit=0, files={"wrap.bin": unpacked},
        proves="an item longer than the 4 MiB window: decoding and matches across the window's end")

    comment = b"Title=Compressed comment\r\nText=" + b"la " * 40
    def comment_tokens(e):
        e.literal(comment[:34])
        e.long(len(comment) - 34, 3)
    packed, unpacked = lz_item(comment_tokens)
    assert unpacked == comment
    case("comment_compressed", [("comment_compressed.vnk", plain(
        v.service(b"CMT", packed, method=0x33, unpacked_size=len(comment), data_crc=v.crc32(comment)),
        v.stored_file(b"a.txt", b"a")))],
        expect_exit=0, args=["--comment"], lines=["Title=Compressed comment"], files=None,
        proves="an LZ-compressed comment is decoded")


def add_ppm_cases(case, plain):
    """PPM items coded by the plain model of ppm_model.py: one alone, and one
    that switches to an LZ block whose matches reach into the PPM part."""
    import ppm_check
    data = ppm_check.text(6000, 21) + bytes([2, 2]) + bytes(range(256))
    s = ppm_check.Stream()
    s.header(6, 0)  # escape 2: the two bytes 2 go as escape and 1
    s.literals(data)
    packed = s.end_item()
    case("ppm_block", [("ppm_block.vnk", plain(
        v.entry_block(b"ppm.txt", packed, method=0x35, unpacked_size=len(data), data_crc=v.crc32(data))))],
        expect_exit=0, files={"ppm.txt": data},
        proves="a PPM block (order 6, 1 MiB) with escape-coded literals, written by the plain model")

    s = ppm_check.Stream()
    s.header(4, 0, 0x7F)
    head = ppm_check.text(3000, 22)
    s.literals(head)
    s.end_block()  # escape 0: a block header follows, here an LZ one
    e = Emitter()
    e.output = bytearray(head)
    e.start_block()
    e.literal(b" and now LZ: ")
    e.long(120, 2500)
    e.repeat_last()
    e.literal(b".")
    lz_part, produced = e.end_item(False)
    packed = bytes(s.coder.out) + lz_part
    case("ppm_to_lz", [("ppm_to_lz.vnk", plain(
        v.entry_block(b"switch.txt", packed, method=0x35, unpacked_size=len(produced),
                      data_crc=v.crc32(produced))))],
        expect_exit=0, files={"switch.txt": produced},
        proves="the switch from a PPM block to an LZ block inside one item (escape 0), matches into the PPM part")
