#pragma once
// A data file read as `vudcli dump` reads it: the format chosen by the extension, the blocks the
// editor would hold after reading it, what the reader had to work around, and the JSON form.

#include <filesystem>
#include <memory>

#include "cli/JsonFormats.h"
#include "data/CharacterRecord.h"
#include "data/MenuTable.h"
#include "data/MuaTable.h"
#include "data/ReadReport.h"

namespace vud::cli {

enum class Format { Unknown, Unit, Mua, Menu, Sprite };

// By extension, in any letter case: .vud, .jtp, .wbx, .ure.
Format FormatOf(const std::filesystem::path& path);

// A file read as the editor reads it, into freshly reset blocks.
struct Loaded {
    ReadReport report;
    int version = -1;
    bool unknownVersion = false;  // not read at all (unit files other than 5 and 6)
    std::unique_ptr<CharacterRecord> unit;
    std::unique_ptr<MuaTable> mua;
    std::unique_ptr<MenuTable> menu;
    Json json;
};

// frames: the icon file's JSON carries each icon's packed streams (dump --frames).
Loaded Load(const std::filesystem::path& path, Format format, bool frames);

}  // namespace vud::cli
