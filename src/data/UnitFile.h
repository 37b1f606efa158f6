#pragma once
// The unit definition file (.vud): a 32-byte header text, a version, then the record's fields.
// Version 6 is written; versions 6 and 5 are read. The decoder reads over the record in place
// without clearing it and looks at neither the header text nor the version: UnitFormat()
// (data/FileFormat.h) chooses the layout by the version and is how files are read and written.

#include <cstdint>
#include <span>
#include <vector>

#include "data/CharacterRecord.h"
#include "data/ReadReport.h"

namespace vud {

inline constexpr int kUnitFileVersion = 6;
inline constexpr int kOldUnitFileVersion = 5;
inline constexpr char kUnitFileHeader[] = "QOV Character AbilityAndAttribute";  // first 32 stored

// The version 6 file image of the record: only the grades, levels and list entries in use.
std::vector<std::uint8_t> EncodeUnitFile(const CharacterRecord& record);
// Reads a version 6 (or, with version 5, the older) image over the record.
ReadReport DecodeUnitFile(std::span<const std::uint8_t> data, CharacterRecord& record,
                          int layoutVersion = kUnitFileVersion);

}  // namespace vud
