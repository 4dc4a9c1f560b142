/*
 * Turns the bytes of an extended dialog template into a DialogTemplate by moving one offset
 * forward through them. The header fields sit at constant positions; from offset 26 on the parts
 * vary in length, so the helpers take the offset by reference and leave it just past what they
 * read. The reads must therefore keep the order of the data. Bounds are checked inside readU16,
 * readU32 and readText.
 */
#include "resources/dialog_template.h"

#include <stdexcept>

namespace {

// The font block is there only when the style carries DS_SETFONT.
constexpr uint32_t DS_SETFONT_BIT = 0x40;

int16_t readI16(const Bytes& data, size_t at) {
    return static_cast<int16_t>(readU16(data, at));
}

// 0x0000: none; 0xFFFF and a number; otherwise text closed by 0.
NameOrOrdinal readNameOrOrdinal(const Bytes& data, size_t& at) {
    NameOrOrdinal entry;
    uint16_t first = readU16(data, at);
    if (first == 0) {
        at += 2;
    } else if (first == 0xFFFF) {
        entry.present = true;
        entry.ordinal = readU16(data, at + 2);
        at += 4;
    } else {
        // The offset has not moved yet, so readText starts again at the unit already seen in
        // first.
        entry.present = true;
        entry.text = readText(data, at);
    }
    return entry;
}

DialogControl readControl(const Bytes& data, size_t& at) {
    at = alignTo4(at);  // every item starts on a DWORD boundary
    DialogControl control;
    control.helpId = readU32(data, at);
    control.exStyle = readU32(data, at + 4);
    control.style = readU32(data, at + 8);
    control.x = readI16(data, at + 12);
    control.y = readI16(data, at + 14);
    control.cx = readI16(data, at + 16);
    control.cy = readI16(data, at + 18);
    control.id = static_cast<int32_t>(readU32(data, at + 20));
    at += 24;
    control.windowClass = readNameOrOrdinal(data, at);
    control.title = readNameOrOrdinal(data, at);
    control.extraCount = readU16(data, at);
    // The count is in bytes, and the 2 covers the count field itself. Padding is left to the next
    // readControl, so the last item needs none.
    at += 2 + control.extraCount;
    return control;
}

}  // namespace

DialogTemplate parseDialogEx(const Bytes& data) {
    DialogTemplate dialog;
    dialog.version = readU16(data, 0);
    dialog.signature = readU16(data, 2);
    if (dialog.version != 1 || dialog.signature != 0xFFFF) {
        throw std::runtime_error("not an extended dialog template");
    }
    dialog.helpId = readU32(data, 4);
    dialog.exStyle = readU32(data, 8);
    dialog.style = readU32(data, 12);
    uint16_t count = readU16(data, 16);
    dialog.x = readI16(data, 18);
    dialog.y = readI16(data, 20);
    dialog.cx = readI16(data, 22);
    dialog.cy = readI16(data, 24);
    size_t at = 26;
    dialog.menu = readNameOrOrdinal(data, at);
    dialog.windowClass = readNameOrOrdinal(data, at);
    dialog.caption = readText(data, at);
    // Without this flag the first control follows the caption directly, and reading a font here
    // would shift every control.
    if (dialog.style & DS_SETFONT_BIT) {
        dialog.pointSize = readU16(data, at);
        dialog.weight = readU16(data, at + 2);
        // One read covers two bytes: 0x0100 gives italic 0 and charset 1.
        uint16_t italicAndCharset = readU16(data, at + 4);
        dialog.italic = static_cast<uint8_t>(italicAndCharset & 0xFF);
        dialog.charset = static_cast<uint8_t>(italicAndCharset >> 8);
        at += 6;
        dialog.typeface = readText(data, at);
    }
    for (uint16_t i = 0; i < count; ++i) dialog.controls.push_back(readControl(data, at));
    return dialog;
}
