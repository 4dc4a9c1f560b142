// Reads the resources that the build put together, from either the .res file
// that windres writes or the resource section of VelmoraDemo.exe, so that the
// same checks hold for both. Malformed input throws std::runtime_error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

constexpr uint16_t RES_TYPE_ICON = 3;
constexpr uint16_t RES_TYPE_DIALOG = 5;
constexpr uint16_t RES_TYPE_GROUP_ICON = 14;
constexpr uint16_t RES_TYPE_MANIFEST = 24;

// One resource. Types and names given as text rather than as a number keep
// that text and have the number 0.
struct Resource {
    uint16_t type = 0;
    std::u16string typeText;
    uint16_t name = 0;
    std::u16string nameText;
    uint16_t language = 0;
    Bytes data;
};

Bytes readWholeFile(const std::string& path);

// A file that starts with "MZ" is read as a PE image, anything else as .res.
std::vector<Resource> readResources(const Bytes& file);
std::vector<Resource> readResFile(const Bytes& file);
std::vector<Resource> readPeResources(const Bytes& file);

// The resources with this numeric type and name, in file order.
std::vector<Resource> findResources(const std::vector<Resource>& all, uint16_t type, uint16_t name);
std::vector<Resource> findResourcesOfType(const std::vector<Resource>& all, uint16_t type);

// Little-endian reads that throw when they would leave the data.
uint16_t readU16(const Bytes& data, size_t at);
uint32_t readU32(const Bytes& data, size_t at);
// UTF-16 text closed by a 0 unit; at moves past the 0.
std::u16string readText(const Bytes& data, size_t& at);

// The next offset on a DWORD boundary, where headers and items start.
size_t alignTo4(size_t at);
