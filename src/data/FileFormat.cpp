/*
 * Ties three record types and the sprite list to their file codecs behind a common interface, and
 * picks a format for a path by its extension. A record file is loaded whole into memory, its
 * version is probed from the bytes, and the format's Read hands the bytes to the matching decoder.
 * The version, the decoder's report and a flag that decoding ran come back together in a
 * FormatRead. Saving runs the other way: the record is encoded completely in memory, then the
 * bytes are committed to the path. Sprite reads go straight to the list, which does its own
 * loading and decoding.
 */
#include "data/FileFormat.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "data/FileIo.h"
#include "data/LeStream.h"
#include "data/MenuFile.h"
#include "data/MuaFile.h"
#include "data/SpriteFile.h"
#include "data/UnitFile.h"

namespace vud {

namespace {

// The 32-bit version sits right after these bytes, at offsets 32 to 35, so a file needs at least
// 36 bytes to have one. The same offset locates unknown-version issues in reports.
constexpr std::size_t kHeaderSize = 32;

class UnitFileFormat final : public RecordFormat<CharacterRecord> {
public:
    UnitFileFormat() : RecordFormat("vud", ".vud", nullptr, kUnitFileVersion) {}
    void Reset(CharacterRecord& record) const override { InitCharacterRecord(record); }
    bool Reads(std::int32_t version) const override {
        return version == kUnitFileVersion || version == kOldUnitFileVersion;
    }
    // The version is checked before decoding, so a refused file leaves the record as it was.
    FormatRead Read(std::span<const std::uint8_t> data, CharacterRecord& record) const override {
        FormatRead file;
        file.version = ProbeVersion(data);
        if (!Reads(file.version)) {
            // No decoder runs on this path, so the report is filled in by hand: the data was
            // obtained but refused.
            file.report.opened = true;
            file.report.add(ReadIssueKind::UnknownVersion, kHeaderSize,
                            "unknown version " + std::to_string(file.version) +
                                "; the editor does not read this file");
            return file;
        }
        file.report = DecodeUnitFile(data, record, file.version);
        // Means that the decoder ran, not that it found no problems; those are in the report.
        file.read = true;
        return file;
    }
    std::vector<std::uint8_t> Write(const CharacterRecord& record) const override {
        return EncodeUnitFile(record);
    }
};

class MuaFileFormat final : public RecordFormat<MuaTable> {
public:
    MuaFileFormat() : RecordFormat("jtp", ".jtp", kMuaFileName, kMuaFileVersion) {}
    void Reset(MuaTable& table) const override { InitMuaTable(table); }
    // Every version: the newest with its own layout, any other with the older one.
    bool Reads(std::int32_t) const override { return true; }
    FormatRead Read(std::span<const std::uint8_t> data, MuaTable& table) const override {
        FormatRead file;
        file.version = ProbeVersion(data);
        // Decoding comes first because this assignment replaces the whole report; an issue added
        // earlier would be lost.
        file.report = DecodeMuaFile(data, table, file.version);
        // A file too short to hold a version is reported as ending early.
        if (file.version != -1 &&
            (file.version < kOldestMuaFileVersion || file.version > kMuaFileVersion)) {
            // Put at the front so that the version is listed before any decoding issues that may
            // follow from it.
            file.report.issues.insert(file.report.issues.begin(),
                                      ReadIssue{ReadIssueKind::UnknownVersion, kHeaderSize,
                                                "unknown version " + std::to_string(file.version) +
                                                    "; read with the older layout"});
        }
        file.read = true;
        return file;
    }
    std::vector<std::uint8_t> Write(const MuaTable& table) const override {
        return EncodeMuaFile(table);
    }
};

class MenuFileFormat final : public RecordFormat<MenuTable> {
public:
    MenuFileFormat() : RecordFormat("wbx", ".wbx", kMenuFileName, kMenuFileVersion) {}
    void Reset(MenuTable& table) const override { InitMenuTable(table); }
    // Every version, with the one layout there is (another version is reported).
    bool Reads(std::int32_t) const override { return true; }
    FormatRead Read(std::span<const std::uint8_t> data, MenuTable& table) const override {
        FormatRead file;
        file.version = ProbeVersion(data);
        // The decoder is not given the version; the probed value only goes back to the caller.
        file.report = DecodeMenuFile(data, table);
        file.read = true;
        return file;
    }
    std::vector<std::uint8_t> Write(const MenuTable& table) const override {
        return EncodeMenuFile(table);
    }
};

const UnitFileFormat kUnit;
const MuaFileFormat kMua;
const MenuFileFormat kMenu;
const SpriteFormat kIcons("ure", ".ure", kSpriteFileName, 0);
// FormatOfPath searches in this order and the first match wins.
const FileFormat* const kAll[] = {&kUnit, &kMua, &kMenu, &kIcons};

}  // namespace

// Only the path's side is lowered, so the extensions given to the constructors must be lower case
// and include the dot: "A.VUD" yields ".VUD", which matches ".vud".
bool FileFormat::Matches(const std::filesystem::path& path) const {
    const std::string ext = path.extension().string();
    // The lengths must agree first, because std::equal is given no end for the second range and
    // would run past a shorter extension_.
    return ext.size() == std::char_traits<char>::length(extension_) &&
           std::equal(ext.begin(), ext.end(), extension_, [](char a, char b) {
               // The cast matters for bytes above 127: tolower is undefined for negative values
               // other than EOF.
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// Uses a reader of its own, so the decoder still starts at byte 0. Returns -1 when the data ends
// before the version does.
std::int32_t FileFormat::ProbeVersion(std::span<const std::uint8_t> data) const {
    ByteReader r(data);
    std::int32_t version = -1;
    if (!r.skip(kHeaderSize) || !r.readI32(version)) return -1;
    return version;
}

template <typename Block>
FormatRead RecordFormat<Block>::ReadFile(const std::filesystem::path& path, Block& block) const {
    std::string error;
    const auto data = ReadWholeFile(path, &error);
    if (!data) {
        FormatRead file;
        file.report.openError = error;
        // Returned before Read is called, so the block keeps its contents when the file cannot be
        // loaded.
        return file;
    }
    return Read(*data, block);
}

template <typename Block>
SaveResult RecordFormat<Block>::WriteFile(const std::filesystem::path& path,
                                          const Block& block) const {
    const auto bytes = Write(block);
    return CommitFile(path, bytes);
}

// The template members are defined in this source file, so other sources can link only to the
// instantiations listed here; a further record type needs its own line.
template class RecordFormat<CharacterRecord>;
template class RecordFormat<MuaTable>;
template class RecordFormat<MenuTable>;

ReadReport SpriteFormat::ReadFile(const std::filesystem::path& path, SpriteGroupList& list) const {
    return list.LoadSpriteFile(path);
}

ReadReport SpriteFormat::Read(std::span<const std::uint8_t> data, SpriteGroupList& list) const {
    return list.DecodeSpriteFile(data);
}

const RecordFormat<CharacterRecord>& UnitFormat() {
    return kUnit;
}
const RecordFormat<MuaTable>& MuaFormat() {
    return kMua;
}
const RecordFormat<MenuTable>& MenuFormat() {
    return kMenu;
}
const SpriteFormat& IconFormat() {
    return kIcons;
}

std::span<const FileFormat* const> AllFormats() {
    return kAll;
}

// Judges by extension alone, without opening the file; callers must handle the null result for an
// unknown one.
const FileFormat* FormatOfPath(const std::filesystem::path& path) {
    for (const FileFormat* format : kAll) {
        if (format->Matches(path)) return format;
    }
    return nullptr;
}

}  // namespace vud
