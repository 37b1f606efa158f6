// `vudcli export TABLE [DIR]` and `vudcli import FILE.tsv [DIR]`: the tables of the data tables
// window as tab-separated text, with the same columns (the data library's field lists).

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliFormats.h"
#include "cli/JsonFormats.h"
#include "cli/TableText.h"
#include "core/Backups.h"
#include "core/BlockChanges.h"
#include "core/EditorCore.h"
#include "core/GameNames.h"
#include "core/TabText.h"
#include "data/Cp949.h"
#include "data/FileIo.h"
#include "data/TableColumns.h"

namespace vud::cli {

const char kExportUsage[] =
    "usage: vudcli export TABLE [DIR]\n"
    "Writes a table of the working directory DIR (default .) to stdout as UTF-8\n"
    "tab-separated text: a header line of column names, then one line per row in file\n"
    "order. TABLE is units, grades, levels, buttons, magic, upgrades, abilities or\n"
    "objecttypes (any letter case). The columns are named as in 'vudcli dump', an array\n"
    "as one column per element (groundAttackPoint[0]), after the columns that say which\n"
    "record a row is: file (units), file and grade (1-based), file and level (1-based),\n"
    "button (1-based), entry (0-based) and name (the other tables).\n"
    "Numbers are decimal integers. Texts are written as text, with \\\\, \\t, \\r and \\n\n"
    "for a backslash, tab, carriage return and newline; a text field whose bytes are not\n"
    "a clean CP949 text followed by zeros is written as \\hex: and the hex of all its\n"
    "bytes. A text holding a double quote, or one a spreadsheet would take for a number,\n"
    "date or formula (digits only, a leading =, +, - or @, a leading or trailing blank),\n"
    "is written in double quotes with its inner quotes doubled.\n"
    "Exits 0, or 2 on an error (an unknown table, a file that cannot be read).\n";

const char kImportUsage[] =
    "usage: vudcli import FILE.tsv [DIR] [--dry-run] [--table TABLE]\n"
    "Reads a table in the form 'vudcli export' writes (any of its value columns, in any\n"
    "order, with the columns that say which record a row is; rows may be left out),\n"
    "compares it with the files of DIR (default .) and prints each change as\n"
    "'NAME: PATH: OLD -> NEW' (as 'vudcli diff' does). Then it writes every changed file,\n"
    "and only those, each as the editor saves it (the old file copied into\n"
    ".vudtool-backup/ first). The table is known from its columns, or named by --table.\n"
    "A cell in double quotes is read without them (doubled quotes as one) and may hold\n"
    "tabs and line breaks, as spreadsheets write such cells. --dry-run writes nothing.\n"
    "FILE.tsv is UTF-8 (a byte order mark is fine) with LF or CR LF line ends; UTF-16\n"
    "text, lines ended by CR alone and a header line without tabs are told as such.\n"
    "Errors (a cell that is not an integer or does not fit its field, a header naming no\n"
    "column, a row naming no record, a duplicate row, a line with another number of cells,\n"
    "a line longer than 1 MiB) are printed as FILE:LINE:COLUMN: message, up to 50, and\n"
    "nothing is written; a line too long or with more cells than the header, a quoted\n"
    "cell that is not closed, and 1000 errors end the reading. Control characters of\n"
    "the file's text are printed as escapes (\\x1b, \\r).\n"
    "Exits 0 on success, 1 with --dry-run when something would change, 2 on an error.\n";

namespace {

namespace fs = std::filesystem;

bool UsesUnits(TableKind kind) {
    return kind == TableKind::Units || kind == TableKind::Grades || kind == TableKind::Levels;
}

// One data file of the folder as read.
struct DataFile {
    std::string name;  // as the unit file table or the format names it
    fs::path path;
    int version = -1;
    std::vector<std::uint8_t> bytes;
    Loaded loaded;
    std::vector<std::uint8_t> RecordBytes() const {
        const auto copy = [](const auto& block) {
            const std::span<const std::uint8_t> b = BytesOf(block);
            return std::vector<std::uint8_t>(b.begin(), b.end());
        };
        if (loaded.unit) return copy(*loaded.unit);
        if (loaded.menu) return copy(*loaded.menu);
        return copy(*loaded.mua);
    }
    Json Dumped() const {
        if (loaded.unit) return UnitToJson(*loaded.unit, version);
        if (loaded.menu) return MenuToJson(*loaded.menu, version);
        return MuaToJson(*loaded.mua, version);
    }
};

// The files a table lives in: every readable unit file by unit index, or the one table file.
struct Folder {
    std::map<std::int32_t, DataFile> units;
    std::optional<DataFile> table;
};

std::optional<DataFile> ReadDataFile(const fs::path& path, const std::string& name,
                                     const FileFormat& format, std::ostream& err) {
    DataFile file;
    file.name = name;
    file.path = path;
    file.loaded = CliFormatFor(format).load(path, false);
    if (!file.loaded.report.opened) {
        PrintLine(err, path.string() + ": cannot open: " + file.loaded.report.openError);
        return std::nullopt;
    }
    for (const auto& issue : file.loaded.report.issues)
        PrintLine(err, path.string() + ": " + issue.message);
    if (file.loaded.unknownVersion) return std::nullopt;
    file.version = file.loaded.version;
    file.bytes = ReadWholeFile(path).value_or(std::vector<std::uint8_t>{});
    return file;
}

// The folder's files for a table; nothing after an error line.
std::optional<Folder> ReadFolder(const fs::path& dir, TableKind kind, std::ostream& err) {
    Folder folder;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        PrintLine(err, dir.string() + ": not a folder");
        return std::nullopt;
    }
    const std::string base = (dir / "").string();
    if (UsesUnits(kind)) {
        for (std::int32_t index = 0; index < kCharacterIdCount; ++index) {
            if (UnitFileTable[index][0] == '\0') continue;
            const std::string path = ExistingCaseVariant(base + UnitFileTable[index]);
            if (!fs::exists(path, ec)) continue;
            auto file = ReadDataFile(path, UnitFileTable[index], UnitFormat(), err);
            if (file) folder.units.emplace(index, std::move(*file));
        }
        return folder;
    }
    const FileFormat& format = kind == TableKind::Buttons
                                   ? static_cast<const FileFormat&>(MenuFormat())
                                   : static_cast<const FileFormat&>(MuaFormat());
    const std::string path = ExistingCaseVariant(base + format.fixedName());
    folder.table = ReadDataFile(path, format.fixedName(), format, err);
    if (!folder.table) return std::nullopt;
    return folder;
}

// A row: the record it edits and the texts of its key columns.
struct Row {
    std::vector<std::string> keys;
    DataFile* file;
    void* record;
};

template <typename T>
std::int32_t Within(std::int32_t count, T capacity) {
    return std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(capacity));
}

std::vector<Row> RowsOf(TableKind kind, Folder& folder) {
    std::vector<Row> rows;
    for (auto& [index, file] : folder.units) {
        CharacterRecord& r = *file.loaded.unit;
        if (kind == TableKind::Units) rows.push_back({{file.name}, &file, &r});
        if (kind == TableKind::Grades) {
            for (int g = 0; g < Within(r.numberOfGrade, kMaxGrades); ++g)
                rows.push_back({{file.name, std::to_string(g + 1)}, &file, &r.grades[g]});
        }
        if (kind == TableKind::Levels) {
            for (int l = 0; l < Within(r.numberOfLevel, kMaxLevels); ++l)
                rows.push_back({{file.name, std::to_string(l + 1)}, &file, &r.levels[l]});
        }
    }
    if (!folder.table) return rows;
    DataFile& file = *folder.table;
    const auto entries = [&](auto* records, std::int32_t count) {
        for (int i = 0; i < count; ++i)
            rows.push_back({{std::to_string(i), TableEntryName(kind, i)}, &file, &records[i]});
    };
    if (kind == TableKind::Buttons) {
        MenuTable& m = *file.loaded.menu;
        for (int b = 0; b < Within(m.buttonCount, kMaxButtons); ++b)
            rows.push_back({{std::to_string(b + 1)}, &file, &m.buttons[b]});
        return rows;
    }
    MuaTable& t = *file.loaded.mua;
    switch (kind) {
        case TableKind::Magic:
            entries(t.magicEntries, Within(t.magicCount, kMaxMagicEntries));
            break;
        case TableKind::Upgrades:
            entries(t.upgradeEntries, Within(t.upgradeCount, kMaxUpgradeEntries));
            break;
        case TableKind::Abilities:
            entries(t.abilityEntries, Within(t.abilityCount, kMaxAbilityEntries));
            break;
        case TableKind::ObjectTypes:
            entries(t.objectTypeRecords, Within(t.objectTypeCount, kMaxObjectTypeRecords));
            break;
        default:
            break;
    }
    return rows;
}

int Export(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const CommandArgs split = SplitCommandArgs(args, "");
    if (split.help) {
        out << kExportUsage;
        return kExitOk;
    }
    if (split.words.empty() || split.words.size() > 2) {
        err << kExportUsage;
        return kExitError;
    }
    const std::optional<TableKind> kind = TableNamed(split.words[0]);
    if (!kind) {
        PrintLine(err, "vudcli export: unknown table \"" + split.words[0] + "\"");
        err << kExportUsage;
        return kExitError;
    }
    std::optional<Folder> folder =
        ReadFolder(split.words.size() > 1 ? split.words[1] : ".", *kind, err);
    if (!folder) return kExitError;
    const std::vector<TableColumn>& columns = TableColumns(*kind);
    std::vector<std::string> header = KeyColumns(*kind);
    std::vector<TabCellKind> kinds(header.size(), TabCellKind::Plain);
    for (const TableColumn& c : columns) {
        header.push_back(c.name);
        kinds.push_back(c.type == CellType::Text ? TabCellKind::Text : TabCellKind::Plain);
    }
    out << TabLine(header) << '\n';
    for (const Row& row : RowsOf(*kind, *folder)) {
        std::vector<std::string> cells = row.keys;
        for (const TableColumn& c : columns) cells.push_back(Cell(row.record, c));
        out << TabLine(cells, kinds) << '\n';
    }
    return kExitOk;
}

// ---- Import ----

int Import(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool help = false, dryRun = false;
    std::optional<std::string> tableName;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help") {
            help = true;
        } else if (args[i] == "--dry-run") {
            dryRun = true;
        } else if (args[i] == "--table" && i + 1 < args.size()) {
            tableName = args[++i];
        } else if (args[i].rfind("--table=", 0) == 0) {
            tableName = args[i].substr(8);
        } else {
            words.push_back(args[i]);
        }
    }
    if (help) {
        out << kImportUsage;
        return kExitOk;
    }
    if (words.empty() || words.size() > 2) {
        err << kImportUsage;
        return kExitError;
    }
    const std::string& tsv = words[0];
    std::optional<TableKind> named;
    if (tableName) {
        named = TableNamed(*tableName);
        if (!named) {
            PrintLine(err, "vudcli import: unknown table \"" + *tableName + "\"");
            return kExitError;
        }
    }
    std::ifstream in(tsv, std::ios::binary);
    if (!in) {
        PrintLine(err, tsv + ": cannot open");
        return kExitError;
    }
    TabTextReader text(in);
    if (const char* form = TextFormAdvice(text.Form())) {
        PrintLine(err, tsv + ": " + form);
        err << "nothing was written\n";
        return kExitError;
    }
    std::vector<ImportError> errors;
    const auto report = [&] {
        const std::size_t shown = std::min<std::size_t>(errors.size(), 50);
        for (std::size_t i = 0; i < shown; ++i) {
            PrintLine(err, tsv + ':' + std::to_string(errors[i].line) + ':' +
                               std::to_string(errors[i].column) + ": " + errors[i].message);
        }
        if (errors.size() > shown) err << "... and " << errors.size() - shown << " more errors\n";
        err << "nothing was written\n";
        return kExitError;
    };
    const std::optional<ImportTable> table = ReadImportTable(text, named, errors);
    if (!table) return report();

    const fs::path dir = words.size() > 1 ? fs::path(words[1]) : fs::path(".");
    std::optional<Folder> folder = ReadFolder(dir, table->kind, err);
    if (!folder) return kExitError;
    // The records before the import, to tell which changed (in file order).
    std::vector<std::pair<const DataFile*, std::vector<std::uint8_t>>> before;
    for (auto& [index, file] : folder->units) before.emplace_back(&file, file.RecordBytes());
    if (folder->table) before.emplace_back(&*folder->table, folder->table->RecordBytes());

    std::map<std::vector<std::string>, void*> records;
    for (const Row& row : RowsOf(table->kind, *folder)) records.emplace(row.keys, row.record);
    StoreImportRows(*table, text, records, dir.string(), errors);
    if (!errors.empty()) return report();

    // What changed, file by file in file order.
    std::vector<const DataFile*> changed;
    for (const auto& [file, old] : before) {
        if (file->RecordBytes() == old) continue;
        // The loader's JSON form is the file's as read.
        const std::vector<std::string> lines_ = JsonDifferences(file->loaded.json, file->Dumped());
        for (const std::string& line : lines_) PrintLine(out, file->name + ": " + line);
        if (!lines_.empty()) changed.push_back(file);
    }
    // Nothing is written through a link out of the folder or to nothing: the import is refused
    // before any file is written.
    bool linkOut = false;
    for (const DataFile* file : changed) {
        if (const auto link = LinkLeavingFolder(file->path, dir)) {
            PrintLine(err, file->path.string() + ": " + LinkOutText(*link));
            linkOut = true;
        }
    }
    if (linkOut) {
        err << "nothing was written\n";
        return kExitError;
    }
    if (dryRun) return changed.empty() ? kExitOk : kExitFindings;

    RunBackups backups;
    backups.SetBaseDirectory((dir / "").string());
    for (const DataFile* file : changed) {
        std::vector<std::uint8_t> bytes;
        if (file->loaded.unit) bytes = UnitFormat().Write(*file->loaded.unit);
        if (file->loaded.menu) bytes = MenuFormat().Write(*file->loaded.menu);
        if (file->loaded.mua) bytes = MuaFormat().Write(*file->loaded.mua);
        if (bytes == file->bytes) continue;
        std::string reason;
        if (!backups.BeforeReplacing(file->path.string(), &reason)) {
            PrintLine(err, file->path.string() + ": no backup could be made: " + reason);
            return kExitError;
        }
        CommitOptions options;
        options.folder = dir;
        const SaveResult saved = CommitFile(file->path.string(), bytes, options);
        if (!saved) {
            PrintLine(err, file->path.string() + ": cannot write: " + saved.error);
            return kExitError;
        }
    }
    return kExitOk;
}

}  // namespace

int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return Export(args, out, err);
}

int RunImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return Import(args, out, err);
}

}  // namespace vud::cli
