"""A plain PPM model (variant H, 12-byte units) with its range coder, written
from the format's description and kept apart from the project's C++ model.

The heap is a bytearray and every record lives in it at the documented
offsets, because the allocation rules decide when the model restarts and so
what is decoded. The same model codes and decodes: `Coder` either takes
bytes (decoding, the count picks the symbol) or makes them (encoding, the
symbol picks the interval), and every update after the choice is shared.
Slow, on purpose plain.
"""

import struct

UNITS_OF = [1, 2, 3, 4, 6, 8, 10, 12, 15, 18, 21, 24] + list(range(28, 129, 4))
INDEX_OF = [next(i for i, u in enumerate(UNITS_OF) if u >= n) for n in range(1, 129)]
ESCAPE_TABLE = [25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2]
BIN_ESCAPE_START = [0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x64A1, 0x5ABC, 0x6632, 0x6051]
BIN_COLUMN_OF = [0, 2] + [4] * 9 + [6] * 245
SEE_ROW_OF = [0, 1, 2]
_value = 3
while len(SEE_ROW_OF) < 256:
    SEE_ROW_OF += [_value] * (_value - 3 + 1)
    _value += 1
SEE_ROW_OF = SEE_ROW_OF[:256]
HIGH_FLAG_OF = [0] * 64 + [8] * 192
MAX_FREQ = 124
UNIT = 12
BASE = 16  # the heap's first byte; references are indexes into the bytearray, 0 is none
M32 = 0xFFFFFFFF


class Failure(Exception):
    """The model found itself inconsistent (decoding a damaged stream)."""


class Coder:
    """The carry-less range coder, decoding from `data` or encoding into
    `out`."""

    def __init__(self, data=None):
        self.decoding = data is not None
        self.data = data
        self.pos = 0
        self.out = bytearray()
        self.low = 0
        self.range = M32
        self.code = 0

    def start_decoding(self):
        self.low, self.code, self.range = 0, 0, M32
        for _ in range(4):
            self.code = ((self.code << 8) | self.next_byte()) & M32

    def next_byte(self):
        b = self.data[self.pos] if self.pos < len(self.data) else 0
        self.pos += 1
        return b

    def scale(self, total):
        self.range //= total
        if self.decoding:
            return ((self.code - self.low) & M32) // self.range
        return None

    def scale14(self):
        self.range >>= 14
        if self.decoding:
            return ((self.code - self.low) & M32) // self.range
        return None

    def step(self, low_count, high_count):
        self.low = (self.low + self.range * low_count) & M32
        self.range = (self.range * (high_count - low_count)) & M32

    def normalise(self):
        while True:
            if (self.low ^ ((self.low + self.range) & M32)) >= 1 << 24:
                if self.range >= 1 << 15:
                    return
                self.range = (-self.low) & 0x7FFF
            if self.decoding:
                self.code = ((self.code << 8) | self.next_byte()) & M32
            else:
                self.out.append(self.low >> 24)
            self.range = (self.range << 8) & M32
            self.low = (self.low << 8) & M32

    def flush(self):
        for _ in range(4):
            self.out.append(self.low >> 24)
            self.low = (self.low << 8) & M32


class See:
    __slots__ = ("summ", "shift", "count")

    def __init__(self, summ=0, shift=0, count=0):
        self.summ, self.shift, self.count = summ, shift, count

    def mean(self):
        r = self.summ >> self.shift
        self.summ = (self.summ - r) & 0xFFFF
        return r if r else 1

    def update(self):
        if self.shift < 7:
            self.count = (self.count - 1) & 0xFF
            if self.count == 0:
                self.summ = (self.summ * 2) & 0xFFFF
                self.count = (3 << self.shift) & 0xFF
                self.shift += 1


class Model:
    def __init__(self):
        self.heap = None
        self.heap_size = 0
        self.escape = 2

    # ---- heap access ----
    def u8(self, at):
        return self.heap[at]

    def set8(self, at, value):
        self.heap[at] = value & 0xFF

    def u16(self, at):
        return self.heap[at] | self.heap[at + 1] << 8

    def set16(self, at, value):
        struct.pack_into("<H", self.heap, at, value & 0xFFFF)

    def u32(self, at):
        return struct.unpack_from("<I", self.heap, at)[0]

    def set32(self, at, value):
        struct.pack_into("<I", self.heap, at, value & M32)

    # Context fields.
    def count_of(self, c): return self.u16(c)
    def set_count(self, c, v): self.set16(c, v)
    def total_of(self, c): return self.u16(c + 2)
    def set_total(self, c, v): self.set16(c + 2, v)
    def states_of(self, c): return self.u32(c + 4)
    def set_states(self, c, v): self.set32(c + 4, v)
    def suffix_of(self, c): return self.u32(c + 8)
    def set_suffix(self, c, v): self.set32(c + 8, v)
    def single(self, c): return c + 2

    # State fields.
    def sym(self, s): return self.heap[s]
    def freq(self, s): return self.heap[s + 1]
    def set_freq(self, s, v): self.heap[s + 1] = v & 0xFF
    def next_of(self, s): return self.u32(s + 2)
    def set_next(self, s, v): self.set32(s + 2, v)

    def state_bytes(self, s):
        return bytes(self.heap[s:s + 6])

    def put_state(self, s, data):
        self.heap[s:s + 6] = data

    def swap_states(self, a, b):
        da, db = self.state_bytes(a), self.state_bytes(b)
        self.put_state(a, db)
        self.put_state(b, da)

    # ---- allocator ----
    def allocator_start(self, size):
        if self.heap is None or self.heap_size != size:
            self.heap_size = size
            self.heap = bytearray(BASE + size // UNIT * UNIT + UNIT)
        self.heap_base = BASE
        self.heap_top = BASE + size // UNIT * UNIT

    def allocator_reset(self):
        self.lists = [0] * 38
        self.text_pos = self.heap_base
        size2 = UNIT * (self.heap_size // 8 // UNIT * 7)
        size1 = self.heap_size - size2
        self.gap_low = self.units_base = self.heap_base + size1
        self.text_limit = self.heap_base + size1
        self.gap_high = self.gap_low + size2
        self.merge_countdown = 0

    def insert(self, block, index):
        self.set32(block, self.lists[index])
        self.lists[index] = block

    def pop(self, index):
        block = self.lists[index]
        self.lists[index] = self.u32(block)
        return block

    def store_rest(self, p, r):
        """r units at p into the free lists: one block of exact size, or a
        block one size smaller and the rest."""
        k = INDEX_OF[r - 1]
        if UNITS_OF[k] != r:
            k -= 1
            self.insert(p, k)
            p += UNITS_OF[k] * UNIT
            r -= UNITS_OF[k]
            k = INDEX_OF[r - 1]
        self.insert(p, k)

    def split(self, block, j, i):
        self.store_rest(block + UNITS_OF[i] * UNIT, UNITS_OF[j] - UNITS_OF[i])

    def merge(self):
        if self.gap_low != self.gap_high:
            self.heap[self.gap_low] = 0
        order = []  # front first
        for i in range(38):
            b = self.lists[i]
            while b:
                following = self.u32(b)
                self.set16(b, 0xFFFF)
                self.set16(b + 2, UNITS_OF[i])
                order.insert(0, b)
                b = following
            self.lists[i] = 0
        present = set(order)
        kept = []
        for b in order:
            if b not in present:
                continue
            while True:
                f = b + self.u16(b + 2) * UNIT
                if f in present and self.u16(f) == 0xFFFF and self.u16(b + 2) + self.u16(f + 2) < 65536:
                    present.discard(f)
                    self.set16(b + 2, self.u16(b + 2) + self.u16(f + 2))
                else:
                    break
            kept.append(b)
        for b in kept:
            if b not in present:
                continue
            r = self.u16(b + 2)
            while r > 128:
                self.insert(b, 37)
                b += 128 * UNIT
                r -= 128
            self.store_rest(b, r)

    def alloc_rare(self, i):
        if self.merge_countdown == 0:
            self.merge_countdown = 255
            self.merge()
            if self.lists[i]:
                return self.pop(i)
        for j in range(i + 1, 38):
            if self.lists[j]:
                block = self.pop(j)
                self.split(block, j, i)
                return block
        self.merge_countdown = (self.merge_countdown - 1) & 0xFF
        size = UNITS_OF[i] * UNIT
        if self.text_limit - self.text_pos > size:
            self.text_limit -= size
            self.units_base -= size
            return self.units_base
        return 0

    def alloc_units(self, n):
        i = INDEX_OF[n - 1]
        if self.lists[i]:
            return self.pop(i)
        block = self.gap_low
        self.gap_low += UNITS_OF[i] * UNIT
        if self.gap_low <= self.gap_high:
            return block
        self.gap_low = block
        return self.alloc_rare(i)

    def alloc_context(self):
        if self.gap_high != self.gap_low:
            self.gap_high -= UNIT
            return self.gap_high
        if self.lists[0]:
            return self.pop(0)
        return self.alloc_rare(0)

    def grow(self, block, n):
        i0, i1 = INDEX_OF[n - 1], INDEX_OF[n]
        if i0 == i1:
            return block
        new = self.alloc_units(n + 1)
        if new:
            self.heap[new:new + n * UNIT] = self.heap[block:block + n * UNIT]
            self.insert(block, i0)
        return new

    def shrink(self, block, a, b):
        i0, i1 = INDEX_OF[a - 1], INDEX_OF[b - 1]
        if i0 == i1:
            return block
        if self.lists[i1]:
            new = self.pop(i1)
            self.heap[new:new + b * UNIT] = self.heap[block:block + b * UNIT]
            self.insert(block, i0)
            return new
        self.split(block, i0, i1)
        return block

    def free_units(self, block, n):
        self.insert(block, INDEX_OF[n - 1])

    # ---- block header ----
    def start_block(self, read_byte, flags, memory=None, escape=None, order_field=None):
        """Parameters of a PPM block header (already read). False when no
        model is ready."""
        if escape is not None:
            self.escape = escape
        if flags & 0x20:
            order = order_field + 1
            if order > 16:
                order = 16 + (order - 16) * 3
            if order == 1:
                self.heap = None
                return False
            self.allocator_start((memory + 1) << 20)
            self.model_start(order)
        elif self.heap is None:
            return False
        return self.current != 0

    def model_start(self, order):
        self.stamp = 1
        self.order_limit = order
        self.reset_model()
        self.dummy_see = See(0, 7, 0)

    def reset_model(self):
        self.mask = [0] * 256
        self.allocator_reset()
        self.hit_run_start = -min(self.order_limit, 12) - 1
        c = self.alloc_context()
        self.current = self.top = c
        self.set_suffix(c, 0)
        self.order_drop = self.order_limit
        self.set_count(c, 256)
        self.set_total(c, 257)
        states = self.alloc_units(128)
        self.set_states(c, states)
        self.last_state = states
        self.hit_run = self.hit_run_start
        self.last_was_first = 0
        for i in range(256):
            s = states + i * 6
            self.heap[s] = i
            self.heap[s + 1] = 1
            self.set32(s + 2, 0)
        self.bin_freq = [[0] * 64 for _ in range(128)]
        for i in range(128):
            for k in range(8):
                for m in range(0, 64, 8):
                    self.bin_freq[i][k + m] = 16384 - BIN_ESCAPE_START[k] // (i + 2)
        self.see = [[See((5 * i + 10) * 8, 3, 4) for _ in range(16)] for i in range(25)]
        self.masked_count = 0
        self.new_ctx_escape = 0
        self.prev_high_flag = 0

    def valid(self, ref):
        return self.text_pos < ref <= self.heap_top

    # ---- one symbol ----
    def code_symbol(self, coder, symbol=None):
        """Decodes a symbol (symbol None) or encodes `symbol`; returns it.
        Raises Failure where the decoder returns -1."""
        if not self.valid(self.current):
            raise Failure("current context outside the heap")
        if self.count_of(self.current) != 1:
            if not self.valid(self.states_of(self.current)):
                raise Failure("states outside the heap")
            self.in_context(coder, symbol)
        else:
            self.in_binary_context(coder, symbol)
        coder.step(self.low_count, self.high_count)
        while self.last_state == 0:
            coder.normalise()
            while True:
                self.order_drop += 1
                self.current = self.suffix_of(self.current)
                if not self.valid(self.current):
                    raise Failure("suffix outside the heap")
                if self.count_of(self.current) != self.masked_count:
                    break
            self.among_unmasked(coder, symbol)
            coder.step(self.low_count, self.high_count)
        result = self.sym(self.last_state)
        nxt = self.next_of(self.last_state)
        if self.order_drop == 0 and nxt > self.text_pos:
            self.current = self.top = nxt
        else:
            self.learn_symbol()
            if self.stamp == 0:
                self.stamp = 1
                self.mask = [0] * 256
        coder.normalise()
        return result

    def in_binary_context(self, coder, symbol):
        s = self.single(self.current)
        self.prev_high_flag = HIGH_FLAG_OF[self.sym(self.last_state)]
        row = self.freq(s) - 1
        column = (self.last_was_first + BIN_COLUMN_OF[self.count_of(self.suffix_of(self.current)) - 1] +
                  self.prev_high_flag + 2 * HIGH_FLAG_OF[self.sym(s)] + (32 if self.hit_run < 0 else 0))
        p = self.bin_freq[row][column]
        count = coder.scale14()
        hit = (count < p) if coder.decoding else (symbol == self.sym(s))
        if hit:
            self.last_state = s
            if self.freq(s) < 128:
                self.set_freq(s, self.freq(s) + 1)
            self.low_count, self.high_count = 0, p
            self.bin_freq[row][column] = (p + 128 - ((p + 32) >> 7)) & 0xFFFF
            self.last_was_first = 1
            self.hit_run += 1
        else:
            self.low_count = p
            p = (p - ((p + 32) >> 7)) & 0xFFFF
            self.bin_freq[row][column] = p
            self.high_count = 16384
            self.new_ctx_escape = ESCAPE_TABLE[p >> 10]
            self.masked_count = 1
            self.mask[self.sym(s)] = self.stamp
            self.last_was_first = 0
            self.last_state = 0

    def in_context(self, coder, symbol):
        c = self.current
        n = self.count_of(c)
        states = self.states_of(c)
        scale = self.total_of(c)
        count = coder.scale(scale)
        if coder.decoding and count >= scale:
            raise Failure("count beyond the scale")
        first = self.freq(states)
        if (count < first) if coder.decoding else (symbol == self.sym(states)):
            self.high_count = first
            self.last_was_first = 1 if 2 * first > scale else 0
            self.hit_run += self.last_was_first
            self.last_state = states
            self.set_freq(states, first + 4)
            self.set_total(c, self.total_of(c) + 4)
            if first + 4 > MAX_FREQ:
                self.halve_freqs()
            self.low_count = 0
            return
        if self.last_state == 0:
            raise Failure("no previous state")
        self.last_was_first = 0
        hi = first
        for k in range(1, n):
            p = states + 6 * k
            hi += self.freq(p)
            if (hi > count) if coder.decoding else (symbol == self.sym(p)):
                self.low_count = hi - self.freq(p)
                self.high_count = hi
                self.set_freq(p, self.freq(p) + 4)
                self.set_total(c, self.total_of(c) + 4)
                before = p - 6
                if self.freq(p) > self.freq(before):
                    self.swap_states(p, before)
                    self.last_state = before
                    if self.freq(before) > MAX_FREQ:
                        self.halve_freqs()
                else:
                    self.last_state = p
                return
        self.prev_high_flag = HIGH_FLAG_OF[self.sym(self.last_state)]
        self.low_count = hi
        for k in range(n):
            self.mask[self.sym(states + 6 * k)] = self.stamp
        self.masked_count = n
        self.last_state = 0
        self.high_count = scale

    def among_unmasked(self, coder, symbol):
        c = self.current
        n = self.count_of(c)
        d = n - self.masked_count
        if n != 256:
            e = self.see[SEE_ROW_OF[d - 1]][
                (1 if d < self.count_of(self.suffix_of(c)) - n else 0) +
                (2 if self.total_of(c) < 11 * n else 0) +
                (4 if self.masked_count > d else 0) + self.prev_high_flag]
            scale = e.mean()
        else:
            e = self.dummy_see
            scale = 1
        states = self.states_of(c)
        unmasked = [states + 6 * k for k in range(n) if self.mask[self.sym(states + 6 * k)] != self.stamp]
        hi = sum(self.freq(p) for p in unmasked)
        scale += hi
        count = coder.scale(scale)
        if coder.decoding and count >= scale:
            raise Failure("count beyond the scale")
        if coder.decoding:
            found = count < hi
        else:
            found = any(self.sym(p) == symbol for p in unmasked)
        if found:
            total = 0
            for p in unmasked:
                total += self.freq(p)
                if (total > count) if coder.decoding else (self.sym(p) == symbol):
                    break
            self.low_count = total - self.freq(p)
            self.high_count = total
            e.update()
            self.last_state = p
            self.set_freq(p, self.freq(p) + 4)
            self.set_total(c, self.total_of(c) + 4)
            if self.freq(p) > MAX_FREQ:
                self.halve_freqs()
            self.stamp = (self.stamp + 1) & 0xFF
            self.hit_run = self.hit_run_start
        else:
            self.low_count = hi
            self.high_count = scale
            for p in unmasked:
                self.mask[self.sym(p)] = self.stamp
            e.summ = (e.summ + scale) & 0xFFFF
            self.masked_count = n

    def halve_freqs(self):
        c = self.current
        states = self.states_of(c)
        n = self.count_of(c)
        # lastState to the front.
        at = (self.last_state - states) // 6
        moved = self.state_bytes(self.last_state)
        for k in range(at, 0, -1):
            self.put_state(states + 6 * k, self.state_bytes(states + 6 * (k - 1)))
        self.put_state(states, moved)
        self.set_freq(states, self.freq(states) + 4)
        self.set_total(c, self.total_of(c) + 4)
        esc_freq = self.total_of(c) - self.freq(states)
        adder = 1 if self.order_drop != 0 else 0
        self.set_freq(states, (self.freq(states) + adder) // 2)
        total = self.freq(states)
        for k in range(1, n):
            p = states + 6 * k
            esc_freq -= self.freq(p)
            self.set_freq(p, (self.freq(p) + adder) // 2)
            total += self.freq(p)
            j = k
            while j > 0 and self.freq(states + 6 * j) > self.freq(states + 6 * (j - 1)):
                self.swap_states(states + 6 * j, states + 6 * (j - 1))
                j -= 1
        self.set_total(c, total)
        if self.freq(states + 6 * (n - 1)) == 0:
            k = 0
            while k < n and self.freq(states + 6 * (n - 1 - k)) == 0:
                k += 1
            esc_freq += k
            old_units = (n + 1) // 2
            n -= k
            self.set_count(c, n)
            if n == 1:
                t = bytearray(self.state_bytes(states))
                while True:
                    t[1] -= t[1] // 2
                    esc_freq //= 2
                    if not esc_freq > 1:
                        break
                self.free_units(states, old_units)
                self.put_state(self.single(c), bytes(t))
                self.last_state = self.single(c)
                return
            esc_freq -= esc_freq // 2
            self.set_total(c, self.total_of(c) + esc_freq)
            new_units = (n + 1) // 2
            if new_units != old_units:
                self.set_states(c, self.shrink(states, old_units, new_units))
            self.last_state = self.states_of(c)
            return
        esc_freq -= esc_freq // 2
        self.set_total(c, self.total_of(c) + esc_freq)
        self.last_state = states

    def find_state(self, c, symbol):
        if self.count_of(c) == 1:
            return self.single(c)
        states = self.states_of(c)
        for k in range(self.count_of(c)):
            if self.sym(states + 6 * k) == symbol:
                return states + 6 * k
        raise Failure("symbol missing from a suffix context")

    def learn_symbol(self):
        fs = self.state_bytes(self.last_state)
        fs_symbol, fs_freq, fs_next = fs[0], fs[1], struct.unpack_from("<I", fs, 2)[0]
        p = 0
        c = self.suffix_of(self.current)
        if fs_freq < 31 and c != 0:
            if self.count_of(c) == 1:
                p = self.single(c)
                if self.freq(p) < 32:
                    self.set_freq(p, self.freq(p) + 1)
            else:
                p = self.find_state(c, fs_symbol)
                states = self.states_of(c)
                if p != states and self.freq(p) >= self.freq(p - 6):
                    self.swap_states(p, p - 6)
                    p -= 6
                if self.freq(p) < 115:
                    self.set_freq(p, self.freq(p) + 2)
                    self.set_total(c, self.total_of(c) + 2)
        if self.order_drop == 0:
            chain = self.build_chain(True, p)
            self.set_next(self.last_state, chain)
            self.current = self.top = chain
            if chain == 0:
                self.restart()
            return
        self.heap[self.text_pos] = fs_symbol
        self.text_pos += 1
        link = self.text_pos
        if self.text_pos >= self.text_limit:
            self.restart()
            return
        if fs_next != 0:
            if fs_next <= self.text_pos:
                fs_next = self.build_chain(False, p)
                if fs_next == 0:
                    self.restart()
                    return
            self.order_drop -= 1
            if self.order_drop == 0:
                link = fs_next
                if self.top != self.current:
                    self.text_pos -= 1
        else:
            self.set_next(self.last_state, link)
            fs_next = self.current
        ns = self.count_of(self.current)
        s0 = self.total_of(self.current) - ns - (fs_freq - 1)
        c = self.top
        while c != self.current:
            k = self.count_of(c)
            if k == 1:
                array = self.alloc_units(1)
                if not array:
                    self.restart()
                    return
                self.put_state(array, self.state_bytes(self.single(c)))
                f = self.freq(array)
                self.set_freq(array, f * 2 if f < 30 else 120)
                self.set_states(c, array)
                self.set_total(c, self.freq(array) + self.new_ctx_escape + (1 if ns > 3 else 0))
            else:
                if k % 2 == 0:
                    array = self.grow(self.states_of(c), k // 2)
                    if not array:
                        self.restart()
                        return
                    self.set_states(c, array)
                self.set_total(c, self.total_of(c) + (1 if 2 * k < ns else 0) +
                               2 * (1 if 4 * k <= ns and self.total_of(c) <= 8 * k else 0))
            total = self.total_of(c)
            cf = 2 * fs_freq * (total + 6)
            sf = s0 + total
            if cf < 6 * sf:
                freq = 1 + (1 if cf > sf else 0) + (1 if cf >= 4 * sf else 0)
                self.set_total(c, total + 3)
            else:
                freq = 4 + (1 if cf >= 9 * sf else 0) + (1 if cf >= 12 * sf else 0) + (1 if cf >= 15 * sf else 0)
                self.set_total(c, total + freq)
            s = self.states_of(c) + 6 * k
            self.heap[s] = fs_symbol
            self.heap[s + 1] = freq
            self.set32(s + 2, link)
            self.set_count(c, k + 1)
            c = self.suffix_of(c)
        self.top = self.current = fs_next

    def build_chain(self, skip, p1):
        c = self.current
        up = self.next_of(self.last_state)
        symbol = self.sym(self.last_state)
        chain = []
        if not skip:
            chain.append(self.last_state)
            if self.suffix_of(c) == 0:
                return self._finish_chain(c, up, chain)
        first = True
        while True:
            if first and p1:
                p = p1
                c = self.suffix_of(c)
            else:
                c = self.suffix_of(c)
                p = self.find_state(c, symbol)
            first = False
            if self.next_of(p) != up:
                c = self.next_of(p)
                break
            chain.append(p)
            if self.suffix_of(c) == 0:
                break
        return self._finish_chain(c, up, chain)

    def _finish_chain(self, c, up, chain):
        if not chain:
            return c
        u_symbol = self.heap[up]
        u_next = up + 1
        if self.count_of(c) != 1:
            if c <= self.text_pos:
                return 0
            q = self.find_state(c, u_symbol)
            cf = self.freq(q) - 1
            s0 = self.total_of(c) - self.count_of(c) - cf
            if 2 * cf <= s0:
                u_freq = 1 + (1 if 5 * cf > s0 else 0)
            else:
                u_freq = 1 + (2 * cf + 3 * s0 - 1) // (2 * s0)
        else:
            u_freq = self.freq(self.single(c))
        for state in reversed(chain):
            new = self.alloc_context()
            if not new:
                return 0
            self.set_count(new, 1)
            s = self.single(new)
            self.heap[s] = u_symbol
            self.heap[s + 1] = u_freq & 0xFF
            self.set32(s + 2, u_next)
            self.set_suffix(new, c)
            self.set_next(state, new)
            c = new
        return c

    def restart(self):
        self.reset_model()
        self.stamp = 0
