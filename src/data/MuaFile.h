#pragma once
// The magic/upgrade/ability file (QovMUA.jtp). Version 6 is written and read by LoadMuaFile;
// any other version is read by LoadOldMuaFile (28-byte ability entries, no build percent).

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "data/MuaTable.h"
#include "data/ReadReport.h"

namespace vud {

inline constexpr int kMuaFileVersion = 6;
inline constexpr int kOldestMuaFileVersion = 1;
inline constexpr char kMuaFileName[] = "QovMUA.jtp";

std::vector<std::uint8_t> EncodeMuaFile(const MuaTable& table);
ReadReport DecodeMuaFile(std::span<const std::uint8_t> data, MuaTable& table);
ReadReport DecodeOldMuaFile(std::span<const std::uint8_t> data, MuaTable& table);
// Probes the version and reads with the layout it selects: version 6 the current one, any other
// the older one. A version the older layout is not known for (above 6, or below 1) is reported.
ReadReport DecodeMuaFileOfItsVersion(std::span<const std::uint8_t> data, MuaTable& table);

SaveResult SaveMuaFile(const std::filesystem::path& path, const MuaTable& table);
ReadReport LoadMuaFile(const std::filesystem::path& path, MuaTable& table);
ReadReport LoadOldMuaFile(const std::filesystem::path& path, MuaTable& table);

}  // namespace vud
