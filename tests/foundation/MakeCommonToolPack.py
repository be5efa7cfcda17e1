"""Writes a pack the way a common ZIP tool does (Python's zipfile): stored and deflated entries
with extra fields and no comment, plus the same files loose beside it, so a test can compare
every entry byte for byte. Usage: MakeCommonToolPack.py OUTPUT_DIR"""

import os
import random
import struct
import sys
import zipfile


def files():
    rng = random.Random(1234)
    words = [b"korvel", b"racket", b"serve", b"volley", b"court", b"lobby", b"match", b"\r\n"]
    text = b" ".join(rng.choice(words) for _ in range(60000))
    noise = bytes(rng.getrandbits(8) for _ in range(70000))
    return [
        ("Script/Lobby.xml", text[:5000], zipfile.ZIP_DEFLATED),
        ("Script/ETC/Big.txt", text, zipfile.ZIP_DEFLATED),
        ("Script/ETC/Noise.bin", noise, zipfile.ZIP_STORED),
        ("Mesh/Court.Dat", noise[:9000] + text[:9000], zipfile.ZIP_DEFLATED),
        ("Empty.txt", b"", zipfile.ZIP_STORED),
        ("Stored.txt", text[:300], zipfile.ZIP_STORED),
    ]


def main():
    out_dir = sys.argv[1]
    loose_dir = os.path.join(out_dir, "CommonTool")
    os.makedirs(out_dir, exist_ok=True)
    # An extended-timestamp extra field, as Info-ZIP writes one.
    extra = struct.pack("<HHBI", 0x5455, 5, 1, 1577836800)
    with zipfile.ZipFile(os.path.join(out_dir, "CommonTool.res"), "w") as pack:
        for name, data, method in files():
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = method
            info.extra = extra
            pack.writestr(info, data)
            path = os.path.join(loose_dir, *name.split("/"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as loose:
                loose.write(data)


main()
