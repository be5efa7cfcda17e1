"""AES-128 encryption of the installation's "set" files (their form: tools/datatool's usage),
and the data key from the engine's INI dialect."""

import os


# AES-128 encryption (FIPS-197), table-driven. The tables are computed from the field
# arithmetic, so no entry can be mistyped.


def _xtime(value):
    value <<= 1
    return (value ^ 0x11B) if value & 0x100 else value


def _multiply(a, b):
    product = 0
    while b:
        if b & 1:
            product ^= a
        a = _xtime(a)
        b >>= 1
    return product


def _make_sbox():
    # Powers of the generator 3 give every non-zero element's inverse as exp[255 - log].
    exp, log = [0] * 255, [0] * 256
    value = 1
    for i in range(255):
        exp[i], log[value] = value, i
        value ^= _xtime(value)
    sbox = [0] * 256
    for value in range(256):
        inverse = exp[(255 - log[value]) % 255] if value else 0
        affine = inverse
        for shift in range(1, 5):
            affine ^= ((inverse << shift) | (inverse >> (8 - shift))) & 0xFF
        sbox[value] = affine ^ 0x63
    return sbox


SBOX = _make_sbox()


def _make_encrypt_tables():
    te0 = []
    for value in range(256):
        s = SBOX[value]
        te0.append((_multiply(s, 2) << 24) | (s << 16) | (s << 8) | _multiply(s, 3))
    rotate = lambda word: ((word >> 8) | (word << 24)) & 0xFFFFFFFF
    te1 = [rotate(w) for w in te0]
    te2 = [rotate(w) for w in te1]
    te3 = [rotate(w) for w in te2]
    return te0, te1, te2, te3


TE0, TE1, TE2, TE3 = _make_encrypt_tables()
KEY_SIZE = 16
BLOCK_SIZE = 16


def expand_key(key):
    """The 44 round-key words of a 16-byte key."""
    if len(key) != KEY_SIZE:
        raise ValueError("AES-128 needs a 16-byte key")
    words = [int.from_bytes(key[i:i + 4], "big") for i in range(0, 16, 4)]
    round_constant = 1
    for i in range(4, 44):
        temp = words[i - 1]
        if i % 4 == 0:
            temp = ((temp << 8) | (temp >> 24)) & 0xFFFFFFFF
            temp = (SBOX[temp >> 24] << 24) | (SBOX[(temp >> 16) & 0xFF] << 16) | \
                   (SBOX[(temp >> 8) & 0xFF] << 8) | SBOX[temp & 0xFF]
            temp ^= round_constant << 24
            round_constant = _xtime(round_constant)
        words.append(words[i - 4] ^ temp)
    return words


def encrypt_block(round_keys, block):
    s0 = int.from_bytes(block[0:4], "big") ^ round_keys[0]
    s1 = int.from_bytes(block[4:8], "big") ^ round_keys[1]
    s2 = int.from_bytes(block[8:12], "big") ^ round_keys[2]
    s3 = int.from_bytes(block[12:16], "big") ^ round_keys[3]
    for r in range(4, 40, 4):
        t0 = TE0[s0 >> 24] ^ TE1[(s1 >> 16) & 0xFF] ^ TE2[(s2 >> 8) & 0xFF] ^ TE3[s3 & 0xFF] ^ round_keys[r]
        t1 = TE0[s1 >> 24] ^ TE1[(s2 >> 16) & 0xFF] ^ TE2[(s3 >> 8) & 0xFF] ^ TE3[s0 & 0xFF] ^ round_keys[r + 1]
        t2 = TE0[s2 >> 24] ^ TE1[(s3 >> 16) & 0xFF] ^ TE2[(s0 >> 8) & 0xFF] ^ TE3[s1 & 0xFF] ^ round_keys[r + 2]
        t3 = TE0[s3 >> 24] ^ TE1[(s0 >> 16) & 0xFF] ^ TE2[(s1 >> 8) & 0xFF] ^ TE3[s2 & 0xFF] ^ round_keys[r + 3]
        s0, s1, s2, s3 = t0, t1, t2, t3
    out = bytearray()
    for a, b, c, d, k in ((s0, s1, s2, s3, 40), (s1, s2, s3, s0, 41), (s2, s3, s0, s1, 42), (s3, s0, s1, s2, 43)):
        word = (SBOX[a >> 24] << 24) | (SBOX[(b >> 16) & 0xFF] << 16) | (SBOX[(c >> 8) & 0xFF] << 8) | SBOX[d & 0xFF]
        out += (word ^ round_keys[k]).to_bytes(4, "big")
    return bytes(out)


def key_from_text(text):
    """The first 16 bytes of the key text, filled up with zero bytes."""
    raw = text.encode("latin-1")[:KEY_SIZE]
    return raw + bytes(KEY_SIZE - len(raw))


def encrypt_file_bytes(plain, key):
    if not plain:
        raise ValueError("an empty file cannot be stored encrypted (the engine refuses it)")
    pad = (BLOCK_SIZE - len(plain) % BLOCK_SIZE) % BLOCK_SIZE
    padded = plain + bytes(pad)
    round_keys = expand_key(key)
    out = bytearray([pad])
    for i in range(0, len(padded), BLOCK_SIZE):
        out += encrypt_block(round_keys, padded[i:i + BLOCK_SIZE])
    return bytes(out)


def self_test():
    key = bytes(range(16))
    plain = bytes.fromhex("00112233445566778899aabbccddeeff")
    expected = bytes.fromhex("69c4e0d86a7b0430d8cdb78070b4c55a")
    if encrypt_block(expand_key(key), plain) != expected:
        raise SystemExit("datatool: AES-128 self-test failed")


# INI reading in the engine's dialect: blanks outside quotes dropped, quotes removed, ';' starts
# a comment, section and key names compare without case.


def _clean_ini_line(line):
    out = []
    in_quotes = in_brackets = False
    i = 0
    while i < len(line):
        c = line[i]
        if c in " \t\r\n":
            if in_quotes or in_brackets:
                out.append(c)
        elif c == '"' and not in_brackets:
            in_quotes = not in_quotes
        elif c == ";" and not (in_quotes or in_brackets):
            break
        elif c in "[]" and not in_quotes:
            in_brackets = c == "["
            out.append(c)
        elif c == "\\" and in_quotes:
            i += 1
            if i >= len(line):
                break
            out.append("\n" if line[i] == "n" else line[i])
        else:
            out.append(c)
        i += 1
    return "".join(out)


def read_ini_value(path, section, key):
    current = None
    with open(path, "r", encoding="latin-1") as ini:
        for raw in ini:
            line = _clean_ini_line(raw)
            if len(line) >= 3 and line.startswith("[") and line.endswith("]"):
                current = line[1:-1]
                continue
            if current is None or current.lower() != section.lower():
                continue
            if "=" in line and not line.startswith("="):
                name, value = line.split("=", 1)
                if name.lower() == key.lower():
                    return value
    return None


def data_key_from_config(config_path):
    if not os.path.isfile(config_path):
        raise SystemExit(f"datatool: {config_path} is missing; it holds the data key")
    value = read_ini_value(config_path, "Default", "DataKey")
    if not value:
        raise SystemExit(f"datatool: {config_path} sets no DataKey in section Default")
    return key_from_text(value)
