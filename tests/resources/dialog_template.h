// The parts of an extended dialog template (DIALOGEX) as the system reads
// them when it makes the dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/resource_reader.h"

// A menu or class entry: none, a number (an atom for classes) or text.
struct NameOrOrdinal {
    bool present = false;
    uint16_t ordinal = 0;
    std::u16string text;
};

struct DialogControl {
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    int32_t id = 0;
    NameOrOrdinal windowClass;
    NameOrOrdinal title;
    uint16_t extraCount = 0;
};

struct DialogTemplate {
    uint16_t version = 0;
    uint16_t signature = 0;
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::u16string caption;
    uint16_t pointSize = 0;
    uint16_t weight = 0;
    uint8_t italic = 0;
    uint8_t charset = 0;
    std::u16string typeface;
    std::vector<DialogControl> controls;
};

// Throws std::runtime_error when the data is not a whole DIALOGEX template.
DialogTemplate parseDialogEx(const Bytes& data);
