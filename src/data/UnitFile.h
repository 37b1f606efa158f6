#pragma once
// The unit definition file (.vud): a 32-byte header text, a version, then the record's fields.
// Version 6 is written; versions 6 and 5 are read. The readers read over the record in place
// without clearing it and look at neither the header text nor the version.

#include <cstdint>
#include <filesystem>
#include <functional>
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

SaveResult SaveUnitFile(const std::filesystem::path& path, const CharacterRecord& record);
// Reads a version 6 file (whatever its version field says).
ReadReport LoadUnitFile(const std::filesystem::path& path, CharacterRecord& record);

// A unit file as the editor reads it.
struct UnitFileRead {
    std::int32_t version = -1;  // the file's version; -1 when it is too short to hold one
    bool read = false;          // a version 6 or 5 file was read over the record
    ReadReport report;          // opened false: the file could not be read at all
};
// Opens the file once, probes its version and reads it over the record with that version's
// layout; beforeOlderLayout runs just before a version 5 file is read. A file of any other version
// is not read, and the report says so.
UnitFileRead ReadUnitFile(const std::filesystem::path& path, CharacterRecord& record,
                          const std::function<void()>& beforeOlderLayout = {});

// The 4-byte version after the 32-byte header text; -1 when the file cannot be opened or is too
// short to hold a version. Also used for the magic file.
std::int32_t ReadFileVersion(const std::filesystem::path& path);
std::int32_t ReadFileVersion(std::span<const std::uint8_t> data);

}  // namespace vud
