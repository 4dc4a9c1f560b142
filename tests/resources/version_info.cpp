#include "resources/version_info.h"

#include <stdexcept>

namespace {

// Every part of the resource is one block: its length, the length of its
// value, whether that value is text, a key, the value, then child blocks,
// each starting on a DWORD boundary.
struct Block {
    std::u16string key;
    bool textValue = false;
    Bytes value;
    std::vector<Block> children;
};

Block readBlock(const Bytes& data, size_t at, size_t limit) {
    const size_t length = readU16(data, at);
    const size_t valueLength = readU16(data, at + 2);
    const uint16_t type = readU16(data, at + 4);
    const size_t end = at + length;
    if (length < 6 || end > limit || type > 1) throw std::runtime_error("malformed version block");
    Block block;
    block.textValue = type == 1;
    size_t field = at + 6;
    block.key = readText(data, field);
    field = alignTo4(field);
    const size_t valueBytes = block.textValue ? 2 * valueLength : valueLength;
    if (field + valueBytes > end) throw std::runtime_error("version value beyond its block");
    block.value.assign(data.begin() + field, data.begin() + field + valueBytes);
    for (field = alignTo4(field + valueBytes); field < end;) {
        block.children.push_back(readBlock(data, field, end));
        field = alignTo4(field + readU16(data, field));
    }
    return block;
}

std::u16string textUpToNul(const Bytes& value) {
    std::u16string text;
    for (size_t at = 0; at + 1 < value.size(); at += 2) {
        const uint16_t unit = readU16(value, at);
        if (unit == 0) break;
        text.push_back(static_cast<char16_t>(unit));
    }
    return text;
}

void readFixedInfo(const Bytes& fixed, VersionInfo& info) {
    if (fixed.size() != 52) throw std::runtime_error("VS_FIXEDFILEINFO is not 52 bytes");
    info.signature = readU32(fixed, 0);
    const uint32_t words[4] = {readU32(fixed, 8), readU32(fixed, 12), readU32(fixed, 16),
                               readU32(fixed, 20)};
    for (int i = 0; i < 2; ++i) {
        info.fileVersion[2 * i] = static_cast<uint16_t>(words[i] >> 16);
        info.fileVersion[2 * i + 1] = static_cast<uint16_t>(words[i] & 0xFFFF);
        info.productVersion[2 * i] = static_cast<uint16_t>(words[2 + i] >> 16);
        info.productVersion[2 * i + 1] = static_cast<uint16_t>(words[2 + i] & 0xFFFF);
    }
    info.fileFlagsMask = readU32(fixed, 24);
    info.fileFlags = readU32(fixed, 28);
    info.fileOs = readU32(fixed, 32);
    info.fileType = readU32(fixed, 36);
}

void readChild(const Block& child, VersionInfo& info) {
    if (child.key == u"StringFileInfo") {
        for (const Block& table : child.children) {
            for (const Block& text : table.children) {
                info.texts[table.key][text.key] = textUpToNul(text.value);
            }
        }
    } else if (child.key == u"VarFileInfo") {
        for (const Block& var : child.children) {
            for (size_t at = 0; var.key == u"Translation" && at + 3 < var.value.size(); at += 4) {
                info.translations.push_back(readU32(var.value, at));
            }
        }
    }
}

}  // namespace

VersionInfo parseVersionInfo(const Bytes& data) {
    const Block root = readBlock(data, 0, data.size());
    if (root.key != u"VS_VERSION_INFO") throw std::runtime_error("not a VS_VERSION_INFO");
    VersionInfo info;
    readFixedInfo(root.value, info);
    for (const Block& child : root.children) readChild(child, info);
    return info;
}
