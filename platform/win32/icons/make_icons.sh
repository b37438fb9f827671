#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Windows program's icon files from the project's own pictures in resources/icons: one image each, 24-bit
# colour with a transparency mask taken from the picture's alpha channel (128: 128 by 128, 132: 32 by 32).
# Needs ImageMagick's convert and python3. Usage: make_icons.sh [OUTPUT_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
pictures=$here/../../../resources/icons
for id in 128 132; do
    convert "$pictures/$id.png" -depth 8 RGBA:- | python3 -c '
import struct, sys
size, path = int(sys.argv[1]), sys.argv[2]
rgba = sys.stdin.buffer.read()
assert len(rgba) == size * size * 4, "unexpected picture size"
xor_row = (size * 3 + 3) // 4 * 4
and_row = (size + 31) // 32 * 4
xor, mask = bytearray(), bytearray()
for y in reversed(range(size)):  # bottom-up rows
    row, bits = bytearray(), bytearray(and_row)
    for x in range(size):
        r, g, b, a = rgba[(y * size + x) * 4:(y * size + x) * 4 + 4]
        if a < 128:
            bits[x // 8] |= 0x80 >> (x % 8)
            r = g = b = 0
        row += bytes((b, g, r))
    xor += row + bytes(xor_row - len(row))
    mask += bits
header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0)
image = header + xor + mask
entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 24, len(image), 6 + 16)
open(path, "wb").write(struct.pack("<HHH", 0, 1, 1) + entry + image)
' "$(identify -format %w "$pictures/$id.png")" "$out/$id.ico"
done
