#pragma once
// What vudcli does with each data file format, one row per format: read a file as the editor
// reads it (the blocks it would hold, what the reader worked around, the JSON form). Building a
// file from its JSON form is JsonFormats.h's.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "cli/JsonFormats.h"
#include "data/CharacterRecord.h"
#include "data/FileFormat.h"
#include "data/MenuTable.h"
#include "data/MuaTable.h"
#include "data/ReadReport.h"

namespace vud::cli {

// A file read as the editor reads it, into freshly reset blocks.
struct Loaded {
    ReadReport report;
    int version = -1;
    bool unknownVersion = false;  // not read at all (a version no layout is known for)
    std::unique_ptr<CharacterRecord> unit;
    std::unique_ptr<MuaTable> mua;
    std::unique_ptr<MenuTable> menu;
    Json json;
};

struct CliFormat {
    const FileFormat& format;
    // frames: the icon file's JSON carries each icon's packed streams (dump --frames).
    Loaded (*load)(const std::filesystem::path& path, bool frames);
};

std::span<const CliFormat> CliFormats();
// The row of the format whose extension the path has (in any letter case), or null.
const CliFormat* CliFormatOf(const std::filesystem::path& path);
// The row of a format.
const CliFormat& CliFormatFor(const FileFormat& format);

}  // namespace vud::cli
