/*
 * Pairs each data file format with the loader that reads one file into a fresh block, keeps the
 * reader's report and builds the JSON form. Callers find a row by path or by format object, then
 * call its load function. The record loaders share LoadRecord and convert to JSON only once the
 * file has opened, so callers check the report before using the JSON.
 */
#include "cli/CliFormats.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "cli/Cli.h"
#include "core/ReadChecks.h"
#include "data/FileIo.h"

namespace vud::cli {

namespace {

// A record file read as the editor reads it: its format reads it into a block of defaults.
template <typename Block>
Loaded LoadRecord(const RecordFormat<Block>& format, const std::filesystem::path& path,
                  std::unique_ptr<Block> Loaded::*slot) {
    Loaded l;
    auto& block = l.*slot;
    block = std::make_unique<Block>();
    // Defaults go in before the read, so fields that the reader does not fill hold reset values.
    format.Reset(*block);
    FormatRead file = format.ReadFile(path, *block);
    l.version = file.version;
    l.report = std::move(file.report);
    // Stays false for a file that could not be opened; only an opened file that was not read
    // counts as an unknown version.
    l.unknownVersion = l.report.opened && !file.read;
    return l;
}

Loaded LoadUnit(const std::filesystem::path& path, bool) {
    Loaded l = LoadRecord(UnitFormat(), path, &Loaded::unit);
    if (l.report.opened && !l.unknownVersion) {
        // A file named by the unit file table belongs to that row's unit.
        CheckUnitRow(*l.unit, UnitRowOfFileName(path.filename().string()), l.report);
        l.json = UnitToJson(*l.unit, l.version);
    }
    return l;
}

Loaded LoadMua(const std::filesystem::path& path, bool) {
    Loaded l = LoadRecord(MuaFormat(), path, &Loaded::mua);
    if (l.report.opened) {
        CheckMuaListLengths(*l.mua, l.report);
        l.json = MuaToJson(*l.mua, l.version);
    }
    return l;
}

Loaded LoadMenu(const std::filesystem::path& path, bool) {
    Loaded l = LoadRecord(MenuFormat(), path, &Loaded::menu);
    if (l.report.opened) l.json = MenuToJson(*l.menu, l.version);
    return l;
}

Loaded LoadIcons(const std::filesystem::path& path, bool frames) {
    Loaded l;
    Json sprite = DumpSpriteFile(path, frames, l.report);
    if (l.report.opened) l.json = std::move(sprite);
    return l;
}

}  // namespace

std::span<const CliFormat> CliFormats() {
    static const CliFormat rows[] = {
        {UnitFormat(), LoadUnit},
        {MuaFormat(), LoadMua},
        {MenuFormat(), LoadMenu},
        {IconFormat(), LoadIcons},
    };
    return rows;
}

const CliFormat* CliFormatOf(const std::filesystem::path& path) {
    for (const CliFormat& row : CliFormats()) {
        if (row.format.Matches(path)) return &row;
    }
    return nullptr;
}

const CliFormat& CliFormatFor(const FileFormat& format) {
    for (const CliFormat& row : CliFormats()) {
        // Compares addresses, so the caller must pass the format object itself: a copy matches no
        // row and ends in the abort.
        if (&row.format == &format) return row;
    }
    std::abort();  // every format has its row
}

}  // namespace vud::cli
