// The text form of the tables: names, key columns, cells, and a table's text read into records.

#include "cli/TableText.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <set>
#include <span>
#include <string_view>
#include <utility>

#include "cli/JsonFormats.h"
#include "data/Cp949.h"

namespace vud::cli {
namespace {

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

}  // namespace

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

std::string Cell(const void* record, const TableColumn& column) {
    if (column.type == CellType::Text)
        return TextCell(static_cast<const char*>(record) + column.offset, column.size);
    return std::to_string(CellNumber(record, column));
}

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

namespace {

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

}  // namespace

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

std::optional<ImportTable> ReadImportTable(std::string content, std::optional<TableKind> named,
                                           std::vector<ImportError>& errors) {
    if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);  // a byte order mark
    ImportTable table;
    std::vector<std::string>& lines = table.lines;
    for (std::size_t start = 0; start < content.size();) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    const std::size_t errorsBefore = errors.size();
    const auto fail = [&](std::size_t line, std::size_t column, std::string message) {
        errors.push_back({line, column, std::move(message)});
    };
    if (lines.empty()) {
        fail(1, 1, "the file is empty: a header line is needed");
        return std::nullopt;
    }

    // The header: which table, and which column each cell is.
    std::vector<std::string>& header = table.header;
    header = Split(lines[0]);
    for (std::string& name : header) name = Unquoted(name);  // as a spreadsheet may quote them
    if (header.size() == 1 && !NamesAColumn(header[0])) {
        // A table of one column has no tab, but then its one name is a column's.
        fail(1, 1,
             "the header line has no tabs: a spreadsheet saved the file without them (as CSV, "
             "say); save it as tab-separated text");
        return std::nullopt;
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
            return std::nullopt;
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
        return std::nullopt;
    }
    table.kind = *kind;
    table.keys = KeyColumns(*kind);
    const std::vector<std::string>& keys = table.keys;
    const std::vector<TableColumn>& columns = TableColumns(*kind);
    table.keyAt.assign(keys.size(), -1);
    table.columnAt.assign(header.size(), nullptr);
    std::set<std::string> seen;
    for (std::size_t c = 0; c < header.size(); ++c) {
        if (!seen.insert(header[c]).second) fail(1, c + 1, "column \"" + header[c] + "\" again");
        const auto key = std::find(keys.begin(), keys.end(), header[c]);
        if (key != keys.end()) {
            table.keyAt[static_cast<std::size_t>(key - keys.begin())] = static_cast<int>(c);
            continue;
        }
        const auto column = std::find_if(columns.begin(), columns.end(),
                                         [&](const TableColumn& t) { return t.name == header[c]; });
        if (column == columns.end()) {
            fail(1, c + 1, std::string("no column \"") + header[c] + "\" in " + CommandName(*kind));
        } else {
            table.columnAt[c] = &*column;
        }
    }
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (table.keyAt[k] < 0) fail(1, 1, "the header has no \"" + keys[k] + "\" column");
    }
    if (errors.size() != errorsBefore) return std::nullopt;
    return table;
}

void StoreImportRows(const ImportTable& table,
                     const std::map<std::vector<std::string>, void*>& records,
                     const std::string& folder, std::vector<ImportError>& errors) {
    const std::vector<std::string>& lines = table.lines;
    const std::vector<std::string>& header = table.header;
    const std::vector<std::string>& keys = table.keys;
    const std::vector<int>& keyAt = table.keyAt;
    const auto fail = [&](std::size_t line, std::size_t column, std::string message) {
        errors.push_back({line, column, std::move(message)});
    };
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
        const auto row = records.find(key);
        if (row == records.end()) {
            std::string what;
            for (std::size_t k = 0; k < keys.size(); ++k)
                what += std::string(k ? " " : "") + keys[k] + " " + key[k];
            fail(lineNo, static_cast<std::size_t>(keyAt[0]) + 1,
                 "no such record in " + folder + " (" + what + ")");
            continue;
        }
        if (const auto [at, fresh] = used.emplace(key, lineNo); !fresh) {
            fail(lineNo, static_cast<std::size_t>(keyAt[0]) + 1,
                 "the same record as line " + std::to_string(at->second));
            continue;
        }
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (!table.columnAt[c]) continue;
            const std::string why = StoreCell(row->second, *table.columnAt[c], cells[c]);
            if (!why.empty()) fail(lineNo, c + 1, header[c] + ": " + why);
        }
    }
}

}  // namespace vud::cli
