// The text form of the tables: names, key columns, cells, and a table's text read into records.

#include "cli/TableText.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <set>
#include <utility>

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
        return TextFieldCell(static_cast<const char*>(record) + column.offset, column.size);
    return std::to_string(CellNumber(record, column));
}

std::string StoreCell(void* record, const TableColumn& column, const std::string& cell) {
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
    return StoreTextFieldCell(cell, at, column.size, column.name);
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

// The most cells of a header: the columns of the widest table.
std::size_t MostColumns() {
    std::size_t most = 0;
    for (TableKind kind : kTableKinds)
        most = std::max(most, KeyColumns(kind).size() + TableColumns(kind).size());
    return most;
}

}  // namespace

std::optional<ImportTable> ReadImportTable(TabTextReader& text, std::optional<TableKind> named,
                                           std::vector<ImportError>& errors) {
    ImportTable table;
    const std::size_t errorsBefore = errors.size();
    const auto fail = [&](std::size_t line, std::size_t column, std::string message) {
        errors.push_back({line, column, std::move(message)});
    };
    text.SetLimits({MostColumns(), text.Limits().maxRowBytes});
    TabRecord first;
    if (!text.Next(first)) {
        if (const std::optional<TabTextError>& e = text.Error()) {
            fail(e->line, e->cell,
                 e->problem == TabTextProblem::TooManyCells
                     ? e->message + ": no table has as many columns"
                     : e->message);
        } else {
            fail(1, 1, "the file is empty: a header line is needed");
        }
        return std::nullopt;
    }

    // The header: which table, and which column each cell is (read without the quotes a
    // spreadsheet may put around them).
    std::vector<std::string>& header = table.header;
    header = std::move(first.cells);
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

void StoreImportRows(const ImportTable& table, TabTextReader& text,
                     const std::map<std::vector<std::string>, void*>& records,
                     const std::string& folder, std::vector<ImportError>& errors) {
    const std::vector<std::string>& header = table.header;
    const std::vector<std::string>& keys = table.keys;
    const std::vector<int>& keyAt = table.keyAt;
    const std::size_t errorsBefore = errors.size();
    const auto fail = [&](std::size_t line, std::size_t column, std::string message) {
        errors.push_back({line, column, std::move(message)});
    };
    std::map<std::vector<std::string>, std::size_t> used;
    text.SetLimits({header.size(), text.Limits().maxRowBytes});
    TabRecord row;
    while (text.Next(row)) {
        if (errors.size() - errorsBefore >= kMostImportErrors) {
            fail(row.line, 1,
                 "stopped after " + std::to_string(kMostImportErrors) +
                     " errors: the rest of the file is not read");
            return;
        }
        const std::size_t lineNo = row.line;
        const std::vector<std::string>& cells = row.cells;
        if (cells.size() == 1 && cells[0].empty() && text.AtEnd()) break;  // the last line end
        if (cells.size() != header.size()) {
            fail(lineNo, std::min(cells.size(), header.size()) + 1,
                 std::to_string(cells.size()) + " cells; the header has " +
                     std::to_string(header.size()));
            continue;
        }
        std::vector<std::string> key;
        for (std::size_t k = 0; k < keys.size(); ++k)
            key.push_back(cells[static_cast<std::size_t>(keyAt[k])]);
        const auto record = records.find(key);
        if (record == records.end()) {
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
            const std::string why = StoreCell(record->second, *table.columnAt[c], cells[c]);
            if (!why.empty()) fail(row.LineOf(c), c + 1, header[c] + ": " + why);
        }
    }
    if (const std::optional<TabTextError>& e = text.Error()) {
        fail(e->line, e->cell,
             e->problem == TabTextProblem::TooManyCells
                 ? "more cells than the header (" + std::to_string(header.size()) + ")"
                 : e->message);
    }
}

}  // namespace vud::cli
