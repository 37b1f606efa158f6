#pragma once
// The text form of the tables that `vudcli export` writes and `vudcli import` reads: the table
// names, the columns that say which record a row is, one cell as text and back, and a
// tab-separated text (core/TabText.h reads it row by row) read into its table, its columns and
// records. Nothing here touches the file system.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TabText.h"
#include "data/TableColumns.h"

namespace vud::cli {

// The table of a command-line name ("units", "grades", ..., "objecttypes"; any letter case), and
// the name of a table.
std::optional<TableKind> TableNamed(std::string name);
const char* CommandName(TableKind kind);

// The columns that say which record a row is: file (units), file and grade, file and level,
// button, entry and name (the magic file's tables).
std::vector<std::string> KeyColumns(TableKind kind);

// A cell of a record as export writes it, before the quotes a line may put around it (a text
// column's cells are of the kind TabCellKind::Text): a number's digits, a text with its escapes.
std::string Cell(const void* record, const TableColumn& column);
// Stores a cell's text, as read without its quotes, into a record; the reason when it cannot (the
// record is then unchanged).
std::string StoreCell(void* record, const TableColumn& column, const std::string& cell);

// A problem of the text at a line and cell (both from 1).
struct ImportError {
    std::size_t line, column;
    std::string message;
};

// A table's header as read: its table, and what each cell of the header is.
struct ImportTable {
    TableKind kind = TableKind::Units;
    std::vector<std::string> header;           // the header's cells without their quotes
    std::vector<std::string> keys;             // KeyColumns(kind)
    std::vector<int> keyAt;                    // the cell of each key column
    std::vector<const TableColumn*> columnAt;  // for each cell; nullptr for a key column
};

// Reads the header, the first row of `text` (with at most as many cells as the widest table has
// columns): the table is `named`, or the one whose columns the header names. nullopt after adding
// the header's errors to `errors` (an empty text, a header line too long, columns of several
// tables or of none, a column named twice or not in the table, a key column missing).
std::optional<ImportTable> ReadImportTable(TabTextReader& text, std::optional<TableKind> named,
                                           std::vector<ImportError>& errors);

// Reads the rest of `text`, row by row with at most as many cells as the header, and stores the
// cells of every row into the record its key cells name in `records`, adding an error for a row
// with fewer cells than the header, a row naming no record (looked for in `folder`), a record
// named twice and a cell that cannot be stored. A row with more cells than the header, one too
// long or a quoted cell not closed is an error that ends the reading, and so are
// kMostImportErrors errors.
inline constexpr std::size_t kMostImportErrors = 1000;
void StoreImportRows(const ImportTable& table, TabTextReader& text,
                     const std::map<std::vector<std::string>, void*>& records,
                     const std::string& folder, std::vector<ImportError>& errors);

}  // namespace vud::cli
