#!/usr/bin/env python3
"""Known-answer vectors for the key derivation of encrypted archives.

Computes (password, salt, preserveInput) -> (key, iv) independently of the C++
code, and prints the rows of the table in tests/unit/crypt_key_derivation_test.cpp.

The derivation: R = the password as UTF-16LE (cut to 127 units) followed by the
8-byte salt, if any. For i in 0 .. 262,143: hash R, then the three bytes of i
(least significant first); after the updates of every 16,384th round, byte
i / 16,384 of the IV is the last byte of the digest of a copy of the state.
The key is the final digest's first 16 bytes with each group of four reversed.

With preserveInput the hash is standard SHA-1: hashlib computes it. Without
it, SHA-1's update overwrites the complete blocks it takes straight from the
caller's data (every block after the first of an update that reaches past the
context's buffer) with W[64..79] of their message schedule, little-endian, and
later rounds hash the changed R. hashlib cannot show that, so a plain-Python
SHA-1 with the same update rule computes those vectors (slowly: a few minutes
for the long passwords). Its digests are checked against hashlib first.

Usage: python3 tests/crypt_vectors.py
"""
import hashlib
import struct
import sys

ROUNDS = 0x40000
IV_STEP = ROUNDS // 16
MASK = 0xFFFFFFFF


def rotl(x, n):
    return ((x << n) | (x >> (32 - n))) & MASK


class PlainSha1:
    """SHA-1 with the classic update loop, optionally overwriting input blocks."""

    def __init__(self):
        self.h = [0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0]
        self.count = 0  # bytes
        self.buffer = bytearray(64)

    def copy(self):
        other = PlainSha1()
        other.h = list(self.h)
        other.count = self.count
        other.buffer = bytearray(self.buffer)
        return other

    def _compress(self, block, offset, overwrite):
        w = list(struct.unpack_from(">16I", block, offset))
        for t in range(16, 80):
            w.append(rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1))
        a, b, c, d, e = self.h
        for t in range(80):
            if t < 20:
                f, k = (b & c) | (~b & d), 0x5A827999
            elif t < 40:
                f, k = b ^ c ^ d, 0x6ED9EBA1
            elif t < 60:
                f, k = (b & c) | (b & d) | (c & d), 0x8F1BBCDC
            else:
                f, k = b ^ c ^ d, 0xCA62C1D6
            a, b, c, d, e = (rotl(a, 5) + f + e + k + w[t]) & MASK, a, rotl(b, 30), c, d
        self.h = [(x + y) & MASK for x, y in zip(self.h, (a, b, c, d, e))]
        if overwrite:
            struct.pack_into("<16I", block, offset, *w[64:80])

    def update(self, data, preserve=True):
        """`data` is a bytearray; without `preserve` it may be changed."""
        j = self.count & 63
        self.count += len(data)
        i = 0
        if j + len(data) > 63:
            i = 64 - j
            self.buffer[j:64] = data[:i]
            self._compress(self.buffer, 0, False)
            while i + 63 < len(data):
                self._compress(data, i, not preserve)
                i += 64
            j = 0
        self.buffer[j:j + len(data) - i] = data[i:]

    def digest(self):
        bits = self.count * 8
        pad = bytearray(b"\x80" + b"\x00" * ((55 - self.count) % 64) + struct.pack(">Q", bits))
        self.update(pad)
        return struct.pack(">5I", *self.h)


def derivation_input(password, salt):
    units = password.encode("utf-16-le")[: 127 * 2]
    return bytearray(units + (salt or b""))


def derive(password, salt, preserve):
    data = derivation_input(password, salt)
    sha = hashlib.sha1() if preserve else PlainSha1()
    iv = bytearray(16)
    for i in range(ROUNDS):
        counter = bytearray((i & 0xFF, (i >> 8) & 0xFF, (i >> 16) & 0xFF))
        if preserve:
            sha.update(data)
            sha.update(counter)
        else:
            sha.update(data, False)
            sha.update(counter, False)
        if i % IV_STEP == 0:
            iv[i // IV_STEP] = sha.copy().digest()[19]
    digest = sha.digest()
    key = bytes(digest[4 * k + 3 - j] for k in range(4) for j in range(4))
    return key, bytes(iv)


def self_check():
    messages = [b"", b"abc", b"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", bytes(range(256)) * 5]
    for message in messages:
        for chunk in (1, 7, 64, 65, 1000):
            sha = PlainSha1()
            for start in range(0, len(message), chunk):
                sha.update(bytearray(message[start:start + chunk]), False)
            assert sha.digest() == hashlib.sha1(message).digest(), (message[:8], chunk)


SALT = bytes.fromhex("0102030405060708")
SALT2 = bytes.fromhex("a5c3e1f00f1e3c5a")
LETTERS = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def letters(n):
    return (LETTERS * 4)[:n]


# (label, password, salt, preserveInput)
CASES = [
    ("one letter, no salt", "a", None, True),
    ("short, no salt", "password", None, True),
    ("short, no salt, old mode", "password", None, False),
    ("short, salt", "password", SALT, True),
    ("short, other salt", "password", SALT2, True),
    ("non-ASCII, salt", "p\u00e4ssw\u00f6rd\u20ac", SALT, True),
    ("28 units, salt, old mode: no block from R", letters(28), SALT, False),
    ("28 units, salt", letters(28), SALT, True),
    ("29 units, salt, old mode: R overwritten", letters(29), SALT, False),
    ("29 units, salt", letters(29), SALT, True),
    ("32 units, no salt, old mode: no block from R", letters(32), None, False),
    ("33 units, no salt, old mode: R overwritten", letters(33), None, False),
    ("33 units, no salt", letters(33), None, True),
    ("127 units, salt", letters(127), SALT, True),
    ("127 units, salt, old mode", letters(127), SALT, False),
]


def c_wide(text):
    return 'u"' + "".join(c if ord(c) < 0x80 else f"\\u{ord(c):04x}" for c in text) + '"'


def c_bytes(data):
    return '"' + data.hex() + '"'


def main():
    self_check()
    for label, password, salt, preserve in CASES:
        key, iv = derive(password, salt, preserve)
        print(f'    {{"{label}", {c_wide(password)}, {c_bytes(salt) if salt else "nullptr"}, '
              f'{"true" if preserve else "false"}, {c_bytes(key)}, {c_bytes(iv)}}},')
        sys.stdout.flush()


if __name__ == "__main__":
    main()
