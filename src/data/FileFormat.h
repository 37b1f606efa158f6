#pragma once
// One object per kind of data file: its name and extension, where its version stands, how its
// bytes are read (with the layout their version selects) and written (in the newest layout).
// Whatever reads or writes a data file goes through its format object; nothing else looks at an
// extension or a version.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "data/CharacterRecord.h"
#include "data/MenuTable.h"
#include "data/MuaTable.h"
#include "data/ReadReport.h"

namespace vud {

class SpriteGroupList;

// What reading a file gave.
struct FormatRead {
    std::int32_t version = -1;  // the version the file states; -1 when it is too short to state one
    bool read = false;  // false: no layout of this version is read, and the block was not touched
    ReadReport report;  // report.opened false: the file could not be read at all
};

class FileFormat {
public:
    constexpr FileFormat(const char* name, const char* extension, const char* fixedName,
                         std::int32_t newestVersion)
        : name_(name), extension_(extension), fixedName_(fixedName), newest_(newestVersion) {}
    virtual ~FileFormat() = default;
    FileFormat(const FileFormat&) = delete;
    FileFormat& operator=(const FileFormat&) = delete;

    // The short name, which the JSON form also carries ("vud").
    const char* name() const { return name_; }
    const char* extension() const { return extension_; }  // ".vud"
    // The one file of this kind in a data folder ("QovButton.wbx"); null for the unit files.
    const char* fixedName() const { return fixedName_; }
    std::int32_t newestVersion() const { return newest_; }
    // Whether a path has this format's extension, in any letter case.
    bool Matches(const std::filesystem::path& path) const;
    // The version the bytes state: the 4 bytes after the 32-byte header text; -1 when the data is
    // too short to hold them.
    std::int32_t ProbeVersion(std::span<const std::uint8_t> data) const;

private:
    const char* name_;
    const char* extension_;
    const char* fixedName_;
    std::int32_t newest_;
};

// A format whose data the editor holds in one block (a unit record or a table).
template <typename Block>
class RecordFormat : public FileFormat {
public:
    using FileFormat::FileFormat;

    // The block's defaults.
    virtual void Reset(Block& block) const = 0;
    // Whether a version is read (with its own layout or one it shares).
    virtual bool Reads(std::int32_t version) const = 0;
    // Reads the bytes over the block (which the reader does not clear first) with the layout their
    // version selects; a version no layout is known for is reported.
    virtual FormatRead Read(std::span<const std::uint8_t> data, Block& block) const = 0;
    // The file's bytes in the newest layout.
    virtual std::vector<std::uint8_t> Write(const Block& block) const = 0;

    // The same for a file: report.opened false, with the reason, when it cannot be read.
    FormatRead ReadFile(const std::filesystem::path& path, Block& block) const;
    // Writes the file whole or not at all (CommitFile).
    SaveResult WriteFile(const std::filesystem::path& path, const Block& block) const;
};

// The icon file, which the editor only reads.
class SpriteFormat : public FileFormat {
public:
    using FileFormat::FileFormat;
    ReadReport ReadFile(const std::filesystem::path& path, SpriteGroupList& list) const;
    ReadReport Read(std::span<const std::uint8_t> data, SpriteGroupList& list) const;
};

const RecordFormat<CharacterRecord>& UnitFormat();  // *.vud, one per unit
const RecordFormat<MuaTable>& MuaFormat();          // QovMUA.jtp
const RecordFormat<MenuTable>& MenuFormat();        // QovButton.wbx
const SpriteFormat& IconFormat();                   // MenuIcon.ure

// Every format, and the one whose extension a path has (null for none).
std::span<const FileFormat* const> AllFormats();
const FileFormat* FormatOfPath(const std::filesystem::path& path);

extern template class RecordFormat<CharacterRecord>;
extern template class RecordFormat<MuaTable>;
extern template class RecordFormat<MenuTable>;

}  // namespace vud
