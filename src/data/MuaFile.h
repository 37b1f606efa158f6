#pragma once
// The magic/upgrade/ability file (QovMUA.jtp). Version 6 is written and read with its own layout;
// any other version is read with the older layout (28-byte ability entries, no build percent).
// MuaFormat() (data/FileFormat.h) chooses the layout by the version.

#include <cstdint>
#include <span>
#include <vector>

#include "data/MuaTable.h"
#include "data/ReadReport.h"

namespace vud {

inline constexpr int kMuaFileVersion = 6;
inline constexpr int kOldestMuaFileVersion = 1;
inline constexpr char kMuaFileName[] = "QovMUA.jtp";

std::vector<std::uint8_t> EncodeMuaFile(const MuaTable& table);
// Reads the file's bytes over the table with the version 6 layout, or with the older layout for
// any other layoutVersion.
ReadReport DecodeMuaFile(std::span<const std::uint8_t> data, MuaTable& table,
                         int layoutVersion = kMuaFileVersion);

}  // namespace vud
