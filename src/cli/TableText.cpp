// The text form of the tables: a table's text read into its header and stored into records.

#include "cli/TableText.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace vud::cli {
namespace {

// Whether a name is a column of some table (a one-column header has no tab).
bool NamesAColumn(const std::string& name) {
    // A negative index means that the table has no such column. One match in any table is enough,
    // because this only separates a genuine one-column header from a line that lost its tabs.
    return std::any_of(std::begin(kTableKinds), std::end(kTableKinds),
                       [&](TableKind kind) { return TableColumnNamed(kind, name) >= 0; });
}

// The most cells of a header: the columns of the widest table.
std::size_t MostColumns() {
    // Serves as the cell limit while the table is not yet known, so it has to be wide enough for
    // each of them.
    int most = 0;
    for (TableKind kind : kTableKinds) most = std::max(most, TableColumnCount(kind));
    return static_cast<std::size_t>(most);
}

// What the fixed columns that name records are called, for a header without them.
std::string KeyNames(TableKind kind) {
    // The default covers the tables of the magic file, which share their key columns.
    switch (kind) {
        case TableKind::Units:
            return "file or id";
        case TableKind::Grades:
            return "file or id, and grade";
        case TableKind::Levels:
            return "file or id, and level";
        case TableKind::Buttons:
            return "button";
        default:
            return "entry or name";
    }
}

}  // namespace

// Takes just the header line from text and leaves it at the first row, ready for StoreImportRows.
// Errors are appended to the caller's list, and the result is empty exactly when at least one was
// added.
std::optional<ImportTable> ReadImportTable(TabTextReader& text, std::optional<TableKind> named,
                                           std::vector<ImportError>& errors) {
    ImportTable table;
    const std::size_t errorsBefore = errors.size();
    const auto fail = [&](std::size_t line, std::size_t column, std::string message) {
        errors.push_back({line, column, std::move(message)});
    };
    // Only the cell limit is replaced; the row's byte limit is kept as it was. StoreImportRows
    // later narrows the cells to the width of the actual header.
    text.SetLimits({MostColumns(), text.Limits().maxRowBytes});
    TabRecord first;
    // A false return stands for both a reading error and the end of the text, and Error() tells
    // which.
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
    const auto known = [&](TableKind kind) {
        // Counts cells and not distinct names, so a column given twice counts twice; the
        // repetition is reported further down.
        return static_cast<std::size_t>(std::count_if(
            header.begin(), header.end(),
            [&](const std::string& name) { return TableColumnNamed(kind, name) >= 0; }));
    };
    std::optional<TableKind> kind = named;
    // A table named by the user is not guessed at, but its header still goes through all the
    // checks below.
    if (!kind) {
        std::vector<TableKind> candidates;
        for (TableKind k : kTableKinds) {
            // The strict pass: every cell must be a column of the table, and the key columns must
            // be enough to find a row.
            if (known(k) == header.size() && KeysNameRows(k, header)) candidates.push_back(k);
        }
        if (candidates.size() == 1) kind = candidates.front();
        // A header with only entry and name, for instance, suits more than one table of the magic
        // file. Picking one could store values in the wrong records, so the user has to choose.
        if (candidates.size() > 1) {
            std::string names;
            for (TableKind k : candidates)
                names += std::string(names.empty() ? "" : ", ") + TableCommandName(k);
            fail(1, 1, "the columns fit several tables (" + names + "): name one with --table");
            return std::nullopt;
        }
    }
    if (!kind) {
        // The table whose key columns are there and that knows most of the others: its unknown
        // columns are named below.
        std::size_t most = 0;
        for (TableKind k : kTableKinds) {
            // A table reaching this pass lacks at least one of the header's names, so the choice
            // only serves the error messages. If grades knows 4 of 5 names and units 3, grades is
            // taken and the fifth name is reported. On a tie the earlier table stays.
            if (KeysNameRows(k, header) && known(k) > most) {
                most = known(k);
                kind = k;
            }
        }
    }
    if (!kind) {
        fail(1, 1, "the header names the columns of no table: name it with --table");
        return std::nullopt;
    }
    table.kind = *kind;
    // -1 stands for "no such column". A table that is returned holds none, since each one adds an
    // error below.
    table.columnAt.assign(header.size(), -1);
    std::set<std::string> seen;
    for (std::size_t c = 0; c < header.size(); ++c) {
        if (!seen.insert(header[c]).second) fail(1, c + 1, "column \"" + header[c] + "\" again");
        table.columnAt[c] = TableColumnNamed(*kind, header[c]);
        if (table.columnAt[c] < 0) {
            fail(1, c + 1,
                 std::string("no column \"") + header[c] + "\" in " + TableCommandName(*kind));
        }
    }
    // Can only happen with a table named by the user, as both ways of guessing already ask for the
    // key columns.
    if (!KeysNameRows(*kind, header)) {
        fail(1, 1, "the header has no columns that name a record (" + KeyNames(*kind) + ")");
    }
    // Compared with the count at entry because the caller's list need not have been empty.
    if (errors.size() != errorsBefore) return std::nullopt;
    return table;
}

// Expects the header and the reader as ReadImportTable left them, and a table of the same kind.
// Each accepted cell goes into the record at once and is not taken back when a later one fails, so
// the caller must drop the records if errors were added.
void StoreImportRows(const ImportTable& header, TabTextReader& text, const Table& table,
                     const std::string& folder, std::vector<ImportError>& errors) {
    const std::vector<std::string>& names = header.header;
    const std::size_t errorsBefore = errors.size();
    const auto fail = [&](std::size_t line, std::size_t column, std::string message) {
        errors.push_back({line, column, std::move(message)});
    };
    // Positions in the header, not column numbers of the table. The key columns have the lowest
    // numbers, below KeyCount(), and a checked header has at least one, so front() below is valid.
    std::vector<std::size_t> keyCells;
    for (std::size_t c = 0; c < names.size(); ++c) {
        if (header.columnAt[c] < table.KeyCount()) keyCells.push_back(c);
    }
    std::map<int, std::size_t> used;  // a record's row -> the line that named it
    text.SetLimits({names.size(), text.Limits().maxRowBytes});
    TabRecord row;
    while (text.Next(row)) {
        // Tested once per row, so the errors of one wide row can carry the count past the limit
        // before reading stops.
        if (errors.size() - errorsBefore >= kMostImportErrors) {
            fail(row.line, 1,
                 "stopped after " + std::to_string(kMostImportErrors) +
                     " errors: the rest of the file is not read");
            return;
        }
        const std::size_t lineNo = row.line;
        const std::vector<std::string>& cells = row.cells;
        // Text ending in a line break yields one last record with a single empty cell. An empty
        // line further up is not at the end and gets the usual check of its cell count.
        if (cells.size() == 1 && cells[0].empty() && text.AtEnd()) break;  // the last line end
        if (cells.size() != names.size()) {
            // Points at the first cell that is missing or too many: 3 cells under a header of 5
            // give column 4.
            fail(lineNo, std::min(cells.size(), names.size()) + 1,
                 std::to_string(cells.size()) + " cells; the header has " +
                     std::to_string(names.size()));
            continue;
        }
        std::vector<std::pair<int, std::string>> keys;
        for (std::size_t c : keyCells) keys.emplace_back(header.columnAt[c], cells[c]);
        const Table::Found found = table.FindRow(keys);
        if (found.row < 0) {
            std::string what;
            for (std::size_t c : keyCells)
                what += std::string(what.empty() ? "" : " ") + names[c] + " " + cells[c];
            fail(lineNo, keyCells.front() + 1,
                 "no such record in " + folder + " (" + what + "): " + found.refused);
            continue;
        }
        // emplace leaves an existing entry alone, so the message names the line that came first.
        // The key is the row found and not the cell text, so a record named by file on one line
        // and by id on another is still caught.
        if (const auto [at, fresh] = used.emplace(found.row, lineNo); !fresh) {
            fail(lineNo, keyCells.front() + 1,
                 "the same record as line " + std::to_string(at->second));
            continue;
        }
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const int column = header.columnAt[c];
            if (column < table.KeyCount()) continue;
            // A cell that already matches the record is left before it is parsed. This is what
            // lets the unit's columns beside its grades pass when unchanged; a differing one
            // reaches the next test, where a column without a field of its own is refused.
            if (cells[c] == table.CellForm(found.row, column)) continue;
            if (!table.Field(column)) {
                fail(row.LineOf(c), c + 1,
                     names[c] + " is the unit's: change it in the units table");
                continue;
            }
            const Table::Value value = table.Parse(found.row, column, cells[c], /*escaped=*/true);
            // The line is asked for per cell because a quoted cell can hold line breaks, which
            // puts the cells after it on a later line than the row's start.
            if (!value.refused.empty()) {
                fail(row.LineOf(c), c + 1, value.refused);
                continue;
            }
            table.Store(found.row, column, value);
        }
    }
    // The loop also ends when the reader fails, so this has to be checked afterwards. Rows before
    // the failure are already stored, and the error added here is what tells the caller not to use
    // them.
    if (const std::optional<TabTextError>& e = text.Error()) {
        fail(e->line, e->cell,
             e->problem == TabTextProblem::TooManyCells
                 ? "more cells than the header (" + std::to_string(names.size()) + ")"
                 : e->message);
    }
}

}  // namespace vud::cli
