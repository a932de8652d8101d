#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes an encoded copy of a Jet 3 or Jet 4 file, as Access's "Encode Database" leaves it.

    scripts/encode-archive.py [--key HEX] IN.mdb OUT.mdb
    scripts/encode-archive.py --into DIR FILE.mdb...     (Access 2007 and later files skipped)

The header's masked region (RC4 with a fixed key) gets the database key at 0x3e; every page after
the first is RC4-encrypted with the database key XOR the page's number, as four little-endian
bytes. Without --key each file gets a key of its own, taken from its name.
"""

import argparse
import os
import struct
import sys
import zlib

MASK_KEY = bytes([0xC7, 0xDA, 0x39, 0x6B])
MASK_START = 0x18
KEY_AT = 0x3E


def rc4(key, data):
    state = list(range(256))
    j = 0
    for i in range(256):
        j = (j + state[i] + key[i % len(key)]) & 0xFF
        state[i], state[j] = state[j], state[i]
    out = bytearray(data)
    a = b = 0
    for n in range(len(out)):
        a = (a + 1) & 0xFF
        b = (b + state[a]) & 0xFF
        state[a], state[b] = state[b], state[a]
        out[n] ^= state[(state[a] + state[b]) & 0xFF]
    return out


def encode(data, key):
    """The encoded copy of a plain Jet 3 or Jet 4 file's bytes."""
    if len(data) < 2048 or data[0] != 0 or data[0x14] > 1:
        raise ValueError("not a Jet 3 or Jet 4 file")
    version = data[0x14]
    page = 2048 if version == 0 else 4096
    mask = 126 if version == 0 else 128
    header = rc4(MASK_KEY, data[MASK_START:MASK_START + mask])
    if struct.unpack_from("<I", header, KEY_AT - MASK_START)[0] != 0:
        raise ValueError("already encoded")
    struct.pack_into("<I", header, KEY_AT - MASK_START, key)
    out = bytearray(data)
    out[MASK_START:MASK_START + mask] = rc4(MASK_KEY, header)
    for number in range(1, len(data) // page):
        at = number * page
        out[at:at + page] = rc4(struct.pack("<I", key ^ number), data[at:at + page])
    return bytes(out)


def key_for(name):
    return zlib.crc32(os.path.basename(name).encode()) | 0x01000000


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("files", nargs="+")
    parser.add_argument("--into", metavar="DIR")
    parser.add_argument("--key", type=lambda k: int(k, 16))
    args = parser.parse_args()
    if args.into:
        os.makedirs(args.into, exist_ok=True)
        pairs = [(f, os.path.join(args.into, os.path.basename(f))) for f in args.files]
    elif len(args.files) == 2:
        pairs = [tuple(args.files)]
    else:
        parser.error("give IN and OUT, or --into DIR and the files")
    for source, target in pairs:
        with open(source, "rb") as f:
            data = f.read()
        try:
            encoded = encode(data, args.key or key_for(source))
        except ValueError as e:
            if args.into:
                continue  # Access 2007 and later encrypt otherwise
            sys.exit(f"{source}: {e}")
        with open(target, "wb") as f:
            f.write(encoded)
    return 0


if __name__ == "__main__":
    sys.exit(main())
