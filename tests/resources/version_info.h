// The version resource (VERSIONINFO) as Explorer's Details, Task Manager and
// SmartScreen read it: the fixed numbers and the named texts of each language.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "resources/resource_reader.h"

constexpr uint16_t RES_TYPE_VERSION = 16;
constexpr uint32_t VERSION_INFO_SIGNATURE = 0xFEEF04BD;

struct VersionInfo {
    uint32_t signature = 0;
    uint16_t fileVersion[4] = {};     // major, minor, patch, build
    uint16_t productVersion[4] = {};  // the same order
    uint32_t fileFlagsMask = 0;
    uint32_t fileFlags = 0;
    uint32_t fileOs = 0;
    uint32_t fileType = 0;
    // Per language and code page ("040904B0"), each text by its name.
    std::map<std::u16string, std::map<std::u16string, std::u16string>> texts;
    // The "Translation" pairs: language in the low word, code page in the high.
    std::vector<uint32_t> translations;
};

// Throws std::runtime_error when the data is not a whole VS_VERSIONINFO.
VersionInfo parseVersionInfo(const Bytes& data);
