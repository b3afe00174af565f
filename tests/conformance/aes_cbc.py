"""AES-128 encryption in CBC mode (FIPS-197), plain Python, for the encrypted
reference archives; the key derivation is tests/crypt_vectors.py's."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import crypt_vectors  # noqa: E402


def _multiply(a, b):
    result = 0
    while b:
        if b & 1:
            result ^= a
        a = ((a << 1) ^ 0x11B) if a & 0x80 else a << 1
        b >>= 1
    return result


def _sbox():
    inverse = [0] * 256
    for a in range(1, 256):
        for b in range(1, 256):
            if _multiply(a, b) == 1:
                inverse[a] = b
                break
    box = []
    for a in range(256):
        x = inverse[a]
        y = x
        for _ in range(4):
            x = ((x << 1) | (x >> 7)) & 0xFF
            y ^= x
        box.append(y ^ 0x63)
    return box


SBOX = _sbox()


def _expand(key):
    words = [list(key[i:i + 4]) for i in range(0, 16, 4)]
    rcon = 1
    for i in range(4, 44):
        t = list(words[i - 1])
        if i % 4 == 0:
            t = [SBOX[b] for b in t[1:] + t[:1]]
            t[0] ^= rcon
            rcon = _multiply(rcon, 2)
        words.append([a ^ b for a, b in zip(words[i - 4], t)])
    return [sum(words[4 * r:4 * r + 4], []) for r in range(11)]


def encrypt_block(round_keys, block):
    s = [a ^ b for a, b in zip(block, round_keys[0])]
    for r in range(1, 11):
        s = [SBOX[b] for b in s]
        # ShiftRows: the state is column-major, byte 4c + r in row r.
        s = [s[(4 * (c + row) + row) % 16] for c in range(4) for row in range(4)]
        if r < 10:
            mixed = []
            for c in range(4):
                a = s[4 * c:4 * c + 4]
                mixed += [_multiply(a[0], 2) ^ _multiply(a[1], 3) ^ a[2] ^ a[3],
                          a[0] ^ _multiply(a[1], 2) ^ _multiply(a[2], 3) ^ a[3],
                          a[0] ^ a[1] ^ _multiply(a[2], 2) ^ _multiply(a[3], 3),
                          _multiply(a[0], 3) ^ a[1] ^ a[2] ^ _multiply(a[3], 2)]
            s = mixed
        s = [a ^ b for a, b in zip(s, round_keys[r])]
    return bytes(s)


assert encrypt_block(_expand(bytes(range(16))), bytes.fromhex("00112233445566778899aabbccddeeff")) == \
    bytes.fromhex("69c4e0d86a7b0430d8cdb78070b4c55a"), "AES-128 known answer"


def cbc_encrypt(key, iv, data):
    """`data` padded with zero bytes to whole blocks, encrypted."""
    data = data + bytes(-len(data) % 16)
    round_keys = _expand(key)
    out = bytearray()
    chain = iv
    for at in range(0, len(data), 16):
        chain = encrypt_block(round_keys, bytes(a ^ b for a, b in zip(data[at:at + 16], chain)))
        out += chain
    return bytes(out)


def derive(password, salt, version):
    """Key and IV for a password (str), a salt (8 bytes or None) and an
    encryption version. Version 29 with a password whose derivation input
    reaches a whole block takes minutes in plain Python: those are taken
    from KNOWN, computed by crypt_vectors.py."""
    preserve = version >= 36
    known = KNOWN.get((password, salt, preserve))
    if known:
        return known
    assert preserve or len(crypt_vectors.derivation_input(password, salt)) <= 64, "add it to KNOWN"
    return crypt_vectors.derive(password, salt, True)


# From the table that tests/crypt_vectors.py prints ("29 units, salt, old
# mode: R overwritten").
KNOWN = {
    ("abcdefghijklmnopqrstuvwxyz012", bytes.fromhex("0102030405060708"), False):
        (bytes.fromhex("e1358c43bc1dac022425fa72df706179"), bytes.fromhex("ce64ea147ee8a92982f8c7df030eda17")),
}
