// `vudcli export TABLE [DIR]` and `vudcli import FILE.tsv [DIR]`: the tables of the data tables
// window as tab-separated text, with the same columns (the data library's field lists).

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Cli.h"
#include "cli/CliFormats.h"
#include "cli/JsonFormats.h"
#include "core/Backups.h"
#include "core/BlockChanges.h"
#include "core/EditorCore.h"
#include "core/GameNames.h"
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
    "A cell in double quotes is read without them (doubled quotes as one), as\n"
    "spreadsheets write such cells. --dry-run writes nothing.\n"
    "FILE.tsv is UTF-8 (a byte order mark is fine) with LF or CR LF line ends; UTF-16\n"
    "text, lines ended by CR alone and a header line without tabs are told as such.\n"
    "Errors (a cell that is not an integer or does not fit its field, a header naming no\n"
    "column, a row naming no record, a duplicate row, a line with another number of cells)\n"
    "are printed as FILE:LINE:COLUMN: message, up to 50, and nothing is written. Control\n"
    "characters of the file's text are printed as escapes (\\x1b, \\r).\n"
    "Exits 0 on success, 1 with --dry-run when something would change, 2 on an error.\n";

namespace {

namespace fs = std::filesystem;

// The tables by their command-line names.
constexpr struct {
    const char* name;
    TableKind kind;
} kTableNames[] = {
    {"units", TableKind::Units},         {"grades", TableKind::Grades},
    {"levels", TableKind::Levels},       {"buttons", TableKind::Buttons},
    {"magic", TableKind::Magic},         {"upgrades", TableKind::Upgrades},
    {"abilities", TableKind::Abilities}, {"objecttypes", TableKind::ObjectTypes},
};

std::optional<TableKind> TableNamed(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& t : kTableNames) {
        if (name == t.name) return t.kind;
    }
    return std::nullopt;
}

const char* CommandName(TableKind kind) {
    for (const auto& t : kTableNames) {
        if (t.kind == kind) return t.name;
    }
    return "";
}

// The columns that say which record a row is.
std::vector<std::string> KeyColumns(TableKind kind) {
    switch (kind) {
        case TableKind::Units:
            return {"file"};
        case TableKind::Grades:
            return {"file", "grade"};
        case TableKind::Levels:
            return {"file", "level"};
        case TableKind::Buttons:
            return {"button"};
        default:
            return {"entry", "name"};
    }
}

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

// ---- Cells ----

// Whether a spreadsheet would read the text as something else than text.
bool LooksLikeNonText(const std::string& text) {
    if (text.empty()) return false;
    if (text.find('"') != std::string::npos) return true;
    if (std::strchr("=+-@", text.front())) return true;
    if (text.front() == ' ' || text.back() == ' ') return true;
    // A number, a date or a time: digits with their separators only.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::strchr("0123456789.,/:eE", c) != nullptr; }) &&
           std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + '"';
}

std::string TextCell(const char* field, std::size_t size) {
    const Json shown = TextFieldToJson(field, size);
    if (!shown.is_string()) {
        static const char kHex[] = "0123456789ABCDEF";
        std::string hex = "\\hex:";
        for (std::size_t i = 0; i < size; ++i) {
            const auto b = static_cast<unsigned char>(field[i]);
            hex += kHex[b >> 4];
            hex += kHex[b & 15];
        }
        return hex;
    }
    std::string escaped;
    for (char c : shown.get<std::string>()) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\n':
                escaped += "\\n";
                break;
            default:
                escaped += c;
        }
    }
    return LooksLikeNonText(escaped) ? Quoted(escaped) : escaped;
}

std::string Cell(const void* record, const TableColumn& column) {
    if (column.type == CellType::Text)
        return TextCell(static_cast<const char*>(record) + column.offset, column.size);
    return std::to_string(CellNumber(record, column));
}

// A cell as a spreadsheet saves it: outer double quotes removed, doubled quotes as one.
std::string Unquoted(const std::string& cell) {
    if (cell.size() < 2 || cell.front() != '"' || cell.back() != '"') return cell;
    std::string text;
    for (std::size_t i = 1; i + 1 < cell.size(); ++i) {
        text += cell[i];
        if (cell[i] == '"' && cell[i + 1] == '"') ++i;
    }
    return text;
}

// Stores a cell's text into a record; the reason when it cannot.
std::string StoreCell(void* record, const TableColumn& column, const std::string& raw) {
    const std::string cell = Unquoted(raw);
    char* at = CellAddress(record, column);
    if (column.type != CellType::Text) {
        std::size_t used = 0;
        long long value = 0;
        try {
            value = std::stoll(cell, &used, 10);
        } catch (const std::exception&) {
            used = 0;
        }
        if (cell.empty() || used != cell.size() ||
            std::isspace(static_cast<unsigned char>(cell[0])))
            return "\"" + cell + "\" is not an integer";
        if (value < CellLowest(column) || value > CellHighest(column)) {
            return std::to_string(value) + " does not fit " + column.name + " (" +
                   std::to_string(CellLowest(column)) + ".." + std::to_string(CellHighest(column)) +
                   ")";
        }
        SetCellNumber(record, column, value);
        return {};
    }
    if (cell.rfind("\\hex:", 0) == 0) {
        const std::string hex = cell.substr(5);
        if (hex.size() % 2 != 0 || hex.size() / 2 > column.size)
            return "\\hex: needs at most " + std::to_string(column.size) +
                   " bytes in pairs of hex digits";
        std::vector<char> bytes(column.size, '\0');
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            const auto digit = [](char c) -> int {
                if (c >= '0' && c <= '9') return c - '0';
                if (c >= 'a' && c <= 'f') return c - 'a' + 10;
                if (c >= 'A' && c <= 'F') return c - 'A' + 10;
                return -1;
            };
            const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
            if (hi < 0 || lo < 0) return "\\hex: holds a character that is not a hex digit";
            bytes[i / 2] = static_cast<char>(hi * 16 + lo);
        }
        std::memcpy(at, bytes.data(), column.size);
        return {};
    }
    std::string text;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] != '\\') {
            text += cell[i];
            continue;
        }
        const char next = i + 1 < cell.size() ? cell[i + 1] : '\0';
        const char* replaced = next == '\\'  ? "\\"
                               : next == 't' ? "\t"
                               : next == 'r' ? "\r"
                               : next == 'n' ? "\n"
                                             : nullptr;
        if (!replaced) return "unknown escape \\" + std::string(1, next) + " (\\\\, \\t, \\r, \\n)";
        text += replaced;
        ++i;
    }
    const std::optional<std::size_t> bytes = Cp949ByteCount(text);
    if (!bytes) return "the text has a character that CP949 cannot hold";
    if (*bytes > column.size - 1) {
        return "the text needs " + std::to_string(*bytes) + " bytes; " + column.name + " holds " +
               std::to_string(column.size - 1);
    }
    if (!SetFieldFromUtf8(at, column.size, text)) return "the text cannot be stored";
    return {};
}

std::string Joined(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
    return line;
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return cells;
        start = tab + 1;
    }
}

// The header of a one-column table: whether name is a column of some table.
bool NamesAColumn(const std::string& name) {
    return std::any_of(std::begin(kTableKinds), std::end(kTableKinds), [&](TableKind kind) {
        const std::vector<std::string> keys = KeyColumns(kind);
        const std::vector<TableColumn>& columns = TableColumns(kind);
        return std::find(keys.begin(), keys.end(), name) != keys.end() ||
               std::any_of(columns.begin(), columns.end(),
                           [&](const TableColumn& c) { return c.name == name; });
    });
}

// UTF-16 text without a byte order mark: the header's column names are ASCII, so the first
// characters have a zero byte each, all on one side (the second in little-endian order).
bool LooksLikeUtf16(std::string_view content) {
    const std::size_t units = std::min<std::size_t>(content.size() / 2, 64);
    std::size_t zeroFirst = 0, zeroSecond = 0;
    for (std::size_t i = 0; i < units; ++i) {
        const bool first = content[2 * i] == '\0', second = content[2 * i + 1] == '\0';
        if (first && !second) ++zeroFirst;
        if (second && !first) ++zeroSecond;
    }
    return units >= 2 && 4 * std::max(zeroFirst, zeroSecond) >= 3 * units;
}

// What a text file that import cannot split into lines is, and what to do, as a message; null
// for text that can be (UTF-8 or ASCII with LF or CR LF line ends).
const char* OtherTextForm(std::string_view content) {
    if (content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF") ||
        LooksLikeUtf16(content)) {
        return "the file is UTF-16 text; save it as UTF-8";
    }
    // Lines ended by CR alone (as old Macs wrote them): a CR with more text after it, no LF.
    const std::size_t cr = content.find('\r');
    if (content.find('\n') == std::string_view::npos && cr != std::string_view::npos &&
        cr + 1 < content.size()) {
        return "the lines end in CR only; save it with LF or CR LF line ends";
    }
    return nullptr;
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
    for (const TableColumn& c : columns) header.push_back(c.name);
    std::string text = Joined(header) + "\n";
    for (const Row& row : RowsOf(*kind, *folder)) {
        std::vector<std::string> cells = row.keys;
        for (const TableColumn& c : columns) cells.push_back(Cell(row.record, c));
        text += Joined(cells) + "\n";
    }
    out << text;
    return kExitOk;
}

// ---- Import ----

struct ImportError {
    std::size_t line, column;
    std::string message;
};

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
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (const char* form = OtherTextForm(content)) {
        PrintLine(err, tsv + ": " + form);
        err << "nothing was written\n";
        return kExitError;
    }
    if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);  // a byte order mark
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < content.size();) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    std::vector<ImportError> errors;
    const auto fail = [&](std::size_t line, std::size_t column, std::string message) {
        errors.push_back({line, column, std::move(message)});
    };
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
    if (lines.empty()) {
        fail(1, 1, "the file is empty: a header line is needed");
        return report();
    }

    // The header: which table, and which column each cell is.
    std::vector<std::string> header = Split(lines[0]);
    for (std::string& name : header) name = Unquoted(name);  // as a spreadsheet may quote them
    if (header.size() == 1 && !NamesAColumn(header[0])) {
        // A table of one column has no tab, but then its one name is a column's.
        fail(1, 1,
             "the header line has no tabs: a spreadsheet saved the file without them (as CSV, "
             "say); save it as tab-separated text");
        return report();
    }
    const auto fits = [&](TableKind kind) {
        const std::vector<std::string> keys = KeyColumns(kind);
        const std::vector<TableColumn>& columns = TableColumns(kind);
        const auto known = [&](const std::string& name) {
            return std::find(keys.begin(), keys.end(), name) != keys.end() ||
                   std::any_of(columns.begin(), columns.end(),
                               [&](const TableColumn& c) { return c.name == name; });
        };
        return std::all_of(keys.begin(), keys.end(),
                           [&](const std::string& k) {
                               return std::find(header.begin(), header.end(), k) != header.end();
                           }) &&
               std::all_of(header.begin(), header.end(), known);
    };
    std::optional<TableKind> kind = named;
    if (!kind) {
        std::vector<TableKind> candidates;
        for (TableKind k : kTableKinds) {
            if (fits(k)) candidates.push_back(k);
        }
        if (candidates.size() == 1) kind = candidates.front();
        if (candidates.size() > 1) {
            std::string names;
            for (TableKind k : candidates)
                names += std::string(names.empty() ? "" : ", ") + CommandName(k);
            fail(1, 1, "the columns fit several tables (" + names + "): name one with --table");
            return report();
        }
    }
    if (!kind) {
        // The table whose key columns are there and that knows most of the others: its unknown
        // columns are named below.
        std::size_t most = 0;
        for (TableKind k : kTableKinds) {
            const std::vector<std::string> keys = KeyColumns(k);
            const std::vector<TableColumn>& columns = TableColumns(k);
            const bool keyed = std::all_of(keys.begin(), keys.end(), [&](const std::string& key) {
                return std::find(header.begin(), header.end(), key) != header.end();
            });
            const auto known = static_cast<std::size_t>(
                std::count_if(header.begin(), header.end(), [&](const std::string& name) {
                    return std::any_of(columns.begin(), columns.end(),
                                       [&](const TableColumn& c) { return c.name == name; });
                }));
            if (keyed && known > most) {
                most = known;
                kind = k;
            }
        }
    }
    if (!kind) {
        fail(1, 1, "the header names the columns of no table: name it with --table");
        return report();
    }
    const std::vector<std::string> keys = KeyColumns(*kind);
    const std::vector<TableColumn>& columns = TableColumns(*kind);
    std::vector<int> keyAt(keys.size(), -1);
    std::vector<const TableColumn*> columnAt(header.size(), nullptr);
    std::set<std::string> seen;
    for (std::size_t c = 0; c < header.size(); ++c) {
        if (!seen.insert(header[c]).second) fail(1, c + 1, "column \"" + header[c] + "\" again");
        const auto key = std::find(keys.begin(), keys.end(), header[c]);
        if (key != keys.end()) {
            keyAt[static_cast<std::size_t>(key - keys.begin())] = static_cast<int>(c);
            continue;
        }
        const auto column = std::find_if(columns.begin(), columns.end(),
                                         [&](const TableColumn& t) { return t.name == header[c]; });
        if (column == columns.end()) {
            fail(1, c + 1, std::string("no column \"") + header[c] + "\" in " + CommandName(*kind));
        } else {
            columnAt[c] = &*column;
        }
    }
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (keyAt[k] < 0) fail(1, 1, "the header has no \"" + keys[k] + "\" column");
    }
    if (!errors.empty()) return report();

    const fs::path dir = words.size() > 1 ? fs::path(words[1]) : fs::path(".");
    std::optional<Folder> folder = ReadFolder(dir, *kind, err);
    if (!folder) return kExitError;
    // The data before the import, to compare with.
    // The records before the import, to tell which changed (in file order).
    std::vector<std::pair<const DataFile*, std::vector<std::uint8_t>>> before;
    for (auto& [index, file] : folder->units) before.emplace_back(&file, file.RecordBytes());
    if (folder->table) before.emplace_back(&*folder->table, folder->table->RecordBytes());

    std::map<std::vector<std::string>, Row> rows;
    for (const Row& row : RowsOf(*kind, *folder)) rows.emplace(row.keys, row);
    std::map<std::vector<std::string>, std::size_t> used;
    for (std::size_t l = 1; l < lines.size(); ++l) {
        const std::size_t lineNo = l + 1;
        if (lines[l].empty() && l + 1 == lines.size()) break;
        const std::vector<std::string> cells = Split(lines[l]);
        if (cells.size() != header.size()) {
            fail(lineNo, std::min(cells.size(), header.size()) + 1,
                 std::to_string(cells.size()) + " cells; the header has " +
                     std::to_string(header.size()));
            continue;
        }
        std::vector<std::string> key;
        for (std::size_t k = 0; k < keys.size(); ++k)
            key.push_back(Unquoted(cells[static_cast<std::size_t>(keyAt[k])]));
        const auto row = rows.find(key);
        if (row == rows.end()) {
            std::string what;
            for (std::size_t k = 0; k < keys.size(); ++k)
                what += std::string(k ? " " : "") + keys[k] + " " + key[k];
            fail(lineNo, static_cast<std::size_t>(keyAt[0]) + 1,
                 "no such record in " + dir.string() + " (" + what + ")");
            continue;
        }
        if (const auto [at, fresh] = used.emplace(key, lineNo); !fresh) {
            fail(lineNo, static_cast<std::size_t>(keyAt[0]) + 1,
                 "the same record as line " + std::to_string(at->second));
            continue;
        }
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (!columnAt[c]) continue;
            const std::string why = StoreCell(row->second.record, *columnAt[c], cells[c]);
            if (!why.empty()) fail(lineNo, c + 1, header[c] + ": " + why);
        }
    }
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
        const SaveResult saved = CommitFile(file->path.string(), bytes);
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
