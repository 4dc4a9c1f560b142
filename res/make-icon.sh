#!/bin/sh
# Draws the application icon and writes res/velmora.ico: two overlapping
# rounded windows, the one in front carrying an arrow, in blue and teal.
#
# The group holds nine images: 256 x 256 twice as PNG (32-bit colour, then
# 8-bit palette), 64, 48, 32 and 16 in 32-bit colour, and 48, 32 and 16 in
# 8-bit colour. ImageMagick draws every image; its own ICO writer cannot give
# this mix (it writes the palette PNG without transparency and marks it as
# 32-bit), so the container is put together here by a few lines of Python.
#
# Needs Debian's ImageMagick 6 and python3. Run from anywhere:
#   sh res/make-icon.sh
set -eu

CONVERT=/usr/bin/convert
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One window: a title bar over a body, both with rounded corners.
# Arguments: left top right bottom radius bar-bottom title-colour body-colour.
window() {
    echo "fill $7 roundrectangle $1,$2 $3,$4 $5,$5"
    echo "fill $8 roundrectangle $1,$6 $3,$4 $5,$5 rectangle $1,$6 $3,$(($6 + $5))"
}

# Draws the motif on a 256-unit grid at eight times the wanted size, then
# averages it down: edges on multiples of 16 units land on pixel edges at
# every size, which keeps the small images sharp.
draw() {
    size=$1
    big=$((size * 8))
    scale=$(awk "BEGIN { print $big / 256 }")
    # The white rim that parts the windows stays at least one pixel wide.
    rim=$(awk "BEGIN { r = 256 / $size; print (r > 8 ? r : 8) }")
    rim_lo=$(awk "BEGIN { print 96 - $rim }")
    rim_right=$(awk "BEGIN { print 240 + $rim }")
    rim_bottom=$(awk "BEGIN { print 224 + $rim }")
    "$CONVERT" -size "${big}x${big}" xc:none \
        -draw "scale $scale,$scale stroke none
            $(window 16 32 160 160 20 64 '#17706e' '#2fa89c')
            fill white roundrectangle $rim_lo,$rim_lo $rim_right,$rim_bottom 26,26
            $(window 96 96 240 224 18 128 '#1d4f91' '#3d86d6')
            fill white polygon 120,160 176,160 176,140 212,176 176,212 176,192 120,192" \
        -filter box -resize "${size}x${size}" \
        -depth 8 "$work/full-$size.png"
}

# The 8-bit images know only "shown" or "not shown": alpha is cut at one
# half, and what is not shown is black, so that the AND mask lets the
# screen through unchanged.
cut_alpha() {
    size=$1
    "$CONVERT" "$work/full-$size.png" -channel A -threshold 50% +channel \
        -depth 8 "$work/cut-$size.png"
}

no_dates="-strip -define png:exclude-chunks=date,time"

for size in 256 64 48 32 16; do
    draw "$size"
done
for size in 256 48 32 16; do
    cut_alpha "$size"
done

# shellcheck disable=SC2086
"$CONVERT" "$work/full-256.png" $no_dates PNG32:"$work/icon-256-32.png"
# shellcheck disable=SC2086
"$CONVERT" "$work/cut-256.png" +dither -colors 256 $no_dates PNG8:"$work/icon-256-8.png"
for size in 64 48 32 16; do
    "$CONVERT" "$work/full-$size.png" -depth 8 BGRA:"$work/bgra-$size.raw"
done
for size in 48 32 16; do
    "$CONVERT" "$work/cut-$size.png" -depth 8 BGRA:"$work/bgra-cut-$size.raw"
    "$CONVERT" "$work/cut-$size.png" -background black -alpha remove -alpha off \
        +dither -colors 256 -type Palette -compress None BMP3:"$work/pal-$size.bmp"
done

python3 - "$work" "$here/velmora.ico" <<'PYTHON'
import struct
import sys

work, target = sys.argv[1], sys.argv[2]


def read(name):
    with open(f"{work}/{name}", "rb") as f:
        return f.read()


def and_mask(bgra, size):
    """One bit a pixel, set where the pixel is not shown; rows bottom-up,
    each padded to four bytes."""
    stride = (size + 31) // 32 * 4
    rows = []
    for y in reversed(range(size)):
        row = bytearray(stride)
        for x in range(size):
            if bgra[(y * size + x) * 4 + 3] < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(row))
    return b"".join(rows)


def info_header(size, bits, image_bytes):
    # The height counts the colour rows and the mask rows together.
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0,
                       image_bytes, 0, 0, 0, 0)


def dib32(size):
    bgra = read(f"bgra-{size}.raw")
    rows = [bgra[y * size * 4:(y + 1) * size * 4] for y in reversed(range(size))]
    pixels = b"".join(rows)
    mask = and_mask(bgra, size)
    return info_header(size, 32, len(pixels) + len(mask)) + pixels + mask


def dib8(size):
    bmp = read(f"pal-{size}.bmp")
    pixel_offset, = struct.unpack_from("<I", bmp, 10)
    (header_size, width, height, _, bits, compression, _, _, _, used,
     _) = struct.unpack_from("<IiiHHIIiiII", bmp, 14)
    if (width, height, bits, compression) != (size, size, 8, 0):
        sys.exit(f"pal-{size}.bmp: expected an uncompressed 8-bit "
                 f"{size}x{size} bitmap, got {width}x{height}, {bits} bits, "
                 f"compression {compression}")
    colours = used or 256
    palette_start = 14 + header_size
    palette = bmp[palette_start:palette_start + colours * 4]
    palette += bytes(4 * (256 - colours))  # a full table: no loader guesses
    stride = (size + 3) // 4 * 4
    pixels = bmp[pixel_offset:pixel_offset + stride * size]  # bottom-up already
    mask = and_mask(read(f"bgra-cut-{size}.raw"), size)
    return info_header(size, 8, len(pixels) + len(mask)) + palette + pixels + mask


# (size, bit count, image data), in the order of the group.
images = [
    (256, 32, read("icon-256-32.png")),
    (256, 8, read("icon-256-8.png")),
    (64, 32, dib32(64)),
    (48, 32, dib32(48)),
    (32, 32, dib32(32)),
    (16, 32, dib32(16)),
    (48, 8, dib8(48)),
    (32, 8, dib8(32)),
    (16, 8, dib8(16)),
]

directory = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
data = b""
for size, bits, blob in images:
    side = size % 256  # 0 stands for 256
    directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, bits,
                             len(blob), offset + len(data))
    data += blob

with open(target, "wb") as f:
    f.write(directory + data)

# Read the file back and say what it holds.
ico = open(target, "rb").read()
reserved, kind, count = struct.unpack_from("<HHH", ico, 0)
assert (reserved, kind, count) == (0, 1, 9), (reserved, kind, count)
for i in range(count):
    w, h, _, _, planes, bits, length, at = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
    blob = ico[at:at + length]
    form = "PNG" if blob[:8] == b"\x89PNG\r\n\x1a\n" else "DIB"
    print(f"{w or 256:>3}x{h or 256:<3} {bits:>2}-bit {form} {length:>6} bytes")
    assert form == ("PNG" if (w or 256) == 256 else "DIB")
print(f"{target}: {len(ico)} bytes")
PYTHON
