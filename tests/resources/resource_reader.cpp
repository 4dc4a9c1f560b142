/*
 * Reads .res files and PE images into the same flat list of Resource values. readResources picks
 * the format: readResFile steps from entry to entry, while readPeResources finds the resource
 * section and lets ResourceWalk descend its tree of type, name and language. Both copy the payload
 * through slice, and slice and the integer reads go through need, so an offset outside the data
 * throws instead of reading past the end.
 */
#include "resources/resource_reader.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

void need(const Bytes& data, size_t at, size_t count) {
    // The first test keeps the subtraction from wrapping, and at + count, which could overflow, is
    // not formed. With 10 bytes, at 8 and count 4, 4 > 2 throws.
    if (at > data.size() || count > data.size() - at) {
        throw std::runtime_error("resource data ends early at offset " + std::to_string(at));
    }
}

Bytes slice(const Bytes& data, size_t at, size_t count) {
    need(data, at, count);
    return Bytes(data.begin() + at, data.begin() + at + count);
}

// A type or a name in a .res header: 0xFFFF and a number, or text closed by 0.
void readResNameOrId(const Bytes& file, size_t& at, uint16_t& id, std::u16string& text) {
    // Just one of id and text is filled. The other keeps its default, which is how callers tell a
    // number from text.
    if (readU16(file, at) == 0xFFFF) {
        id = readU16(file, at + 2);
        at += 4;
        return;
    }
    text = readText(file, at);
}

// Where the PE image keeps a relative virtual address in the file.
struct Sections {
    const Bytes& file;
    size_t table;
    uint16_t count;

    size_t offsetOf(uint32_t rva) const {
        for (uint16_t i = 0; i < count; ++i) {
            // Section headers are 40 bytes long, with the virtual address at 12, the raw size at
            // 16 and the file offset at 20. A section loaded at 0x3000 and stored at 0x1200 puts
            // address 0x3010 at 0x1210.
            size_t section = table + 40 * size_t{i};
            uint32_t start = readU32(file, section + 12);
            uint32_t rawSize = readU32(file, section + 16);
            // The order matters: rva - start is unsigned and would wrap for an address below the
            // section.
            if (rva >= start && rva - start < rawSize) {
                return readU32(file, section + 20) + size_t{rva - start};
            }
        }
        throw std::runtime_error("address " + std::to_string(rva) + " lies in no section");
    }
};

struct ResourceWalk {
    // These are references, so the file and the Sections object must outlive the walk.
    const Bytes& file;
    const Sections& sections;
    size_t base;  // file offset of the root directory
    std::vector<Resource> found;

    // A directory entry's key: a number, or text counted by a leading length.
    void readKey(uint32_t field, uint16_t& id, std::u16string& text) const {
        if ((field & 0x80000000u) == 0) {
            id = static_cast<uint16_t>(field);
            return;
        }
        // With the high bit set, the other 31 bits are an offset from the root directory, not from
        // the directory that holds the entry.
        size_t at = base + (field & 0x7FFFFFFFu);
        uint16_t length = readU16(file, at);
        for (uint16_t i = 0; i < length; ++i) {
            text.push_back(static_cast<char16_t>(readU16(file, at + 2 + 2 * size_t{i})));
        }
    }

    // Levels: 0 type, 1 name, 2 language; the language entries lead to data.
    void walk(size_t directory, int level, Resource path) {
        // The directory counts its text entries and its numbered entries separately, but they lie
        // in one array, so the loop runs over the sum.
        size_t entries = size_t{readU16(file, directory + 12)} + readU16(file, directory + 14);
        for (size_t i = 0; i < entries; ++i) {
            size_t entry = directory + 16 + 8 * i;
            uint32_t key = readU32(file, entry);
            uint32_t target = readU32(file, entry + 4);
            // Each entry works on its own copy of the path, so that keys do not leak into its
            // siblings; readKey appends to the text it is given.
            Resource here = path;
            if (level == 0) readKey(key, here.type, here.typeText);
            if (level == 1) readKey(key, here.name, here.nameText);
            if (level == 2) here.language = static_cast<uint16_t>(key);
            bool isDirectory = (target & 0x80000000u) != 0;
            // Directories are allowed at levels 0 and 1 and data at level 2. This also bounds the
            // recursion when a damaged directory points back to itself.
            if (isDirectory != (level < 2)) {
                throw std::runtime_error("resource tree has the wrong depth");
            }
            if (isDirectory) {
                walk(base + (target & 0x7FFFFFFFu), level + 1, here);
                continue;
            }
            size_t dataEntry = base + target;
            // The data entry is found relative to base, but its first field is a virtual address
            // and has to be mapped through the sections.
            size_t at = sections.offsetOf(readU32(file, dataEntry));
            here.data = slice(file, at, readU32(file, dataEntry + 4));
            found.push_back(here);
        }
    }
};

}  // namespace

uint16_t readU16(const Bytes& data, size_t at) {
    need(data, at, 2);
    return static_cast<uint16_t>(data[at] | data[at + 1] << 8);
}

uint32_t readU32(const Bytes& data, size_t at) {
    // The upper half is widened before the shift, because a uint16_t would be promoted to int and
    // 0xFFFF << 16 does not fit there.
    return readU16(data, at) | static_cast<uint32_t>(readU16(data, at + 2)) << 16;
}

std::u16string readText(const Bytes& data, size_t& at) {
    std::u16string text;
    // Text without a closing 0 runs to the end of the data, where readU16 throws.
    for (uint16_t unit = readU16(data, at); unit != 0; unit = readU16(data, at)) {
        text.push_back(static_cast<char16_t>(unit));
        at += 2;
    }
    at += 2;
    return text;
}

size_t alignTo4(size_t at) {
    // Rounds up to a multiple of 4: 26 becomes 28, and 28 stays 28.
    return (at + 3) & ~size_t{3};
}

Bytes readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Resource> readResources(const Bytes& file) {
    bool isImage = file.size() >= 2 && file[0] == 'M' && file[1] == 'Z';
    return isImage ? readPeResources(file) : readResFile(file);
}

std::vector<Resource> readResFile(const Bytes& file) {
    std::vector<Resource> found;
    size_t at = 0;
    while (at < file.size()) {
        uint32_t dataSize = readU32(file, at);
        uint32_t headerSize = readU32(file, at + 4);
        Resource resource;
        // field moves over the type and the name, while at stays on the entry's start, from which
        // headerSize is counted.
        size_t field = at + 8;
        readResNameOrId(file, field, resource.type, resource.typeText);
        readResNameOrId(file, field, resource.name, resource.nameText);
        field = alignTo4(field);
        resource.language = readU16(file, field + 6);
        // The header ends after the 16 bytes of version, flags and language
        // fields; a shorter one is damage and would also stall the walk.
        if (headerSize < field + 16 - at) {
            throw std::runtime_error("resource header too short at offset " + std::to_string(at));
        }
        resource.data = slice(file, at + headerSize, dataSize);
        // windres opens every .res file with an empty entry of type 0.
        bool isLeadingEntry = resource.type == 0 && resource.typeText.empty() && dataSize == 0;
        if (!isLeadingEntry) found.push_back(resource);
        // Padding may be absent after the last entry: the aligned offset then lies past the end
        // and the loop stops.
        at = alignTo4(at + headerSize + dataSize);
    }
    return found;
}

std::vector<Resource> readPeResources(const Bytes& file) {
    size_t peHeader = readU32(file, 0x3C);
    if (readU32(file, peHeader) != 0x00004550) throw std::runtime_error("no PE signature");
    size_t coff = peHeader + 4;
    uint16_t sectionCount = readU16(file, coff + 2);
    size_t optional = coff + 20;
    // 0x20B marks a 64-bit image, whose optional header has 16 more bytes before the directory
    // table, hence 108 and 112 instead of 92 and 96.
    bool is64 = readU16(file, optional) == 0x20B;
    size_t directoryCount = readU32(file, optional + (is64 ? 108 : 92));
    size_t directories = optional + (is64 ? 112 : 96);
    const size_t resourceDirectory = 2;
    // An image without a resource directory is valid, so it yields an empty list and no exception.
    if (directoryCount <= resourceDirectory) return {};
    uint32_t resourceRva = readU32(file, directories + 8 * resourceDirectory);
    if (resourceRva == 0) return {};
    // The section table follows the optional header, whose size is stored at coff + 16.
    Sections sections{file, optional + readU16(file, coff + 16), sectionCount};
    ResourceWalk walk{file, sections, sections.offsetOf(resourceRva), {}};
    walk.walk(walk.base, 0, Resource{});
    return walk.found;
}

std::vector<Resource> findResources(const std::vector<Resource>& all, uint16_t type,
                                    uint16_t name) {
    std::vector<Resource> matching;
    for (const Resource& resource : all) {
        // Entries named by text have the number 0, so without the tests for empty text a search
        // for 0 would match them.
        if (resource.type == type && resource.typeText.empty() && resource.name == name &&
            resource.nameText.empty()) {
            matching.push_back(resource);
        }
    }
    return matching;
}

std::vector<Resource> findResourcesOfType(const std::vector<Resource>& all, uint16_t type) {
    std::vector<Resource> matching;
    for (const Resource& resource : all) {
        if (resource.type == type && resource.typeText.empty()) matching.push_back(resource);
    }
    return matching;
}
