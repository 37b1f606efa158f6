#pragma once
// The text form of the tables that `vudcli export` writes and `vudcli import` reads: the table
// names, the columns that say which record a row is, one cell as text and back, and a whole
// tab-separated text read into its table, its columns and its rows of cells. Nothing here touches
// the file system.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/TableColumns.h"

namespace vud::cli {

// The table of a command-line name ("units", "grades", ..., "objecttypes"; any letter case), and
// the name of a table.
std::optional<TableKind> TableNamed(std::string name);
const char* CommandName(TableKind kind);

// The columns that say which record a row is: file (units), file and grade, file and level,
// button, entry and name (the magic file's tables).
std::vector<std::string> KeyColumns(TableKind kind);

// A cell of a record as export writes it.
std::string Cell(const void* record, const TableColumn& column);
// Stores a cell's text into a record; the reason when it cannot (the record is then unchanged).
std::string StoreCell(void* record, const TableColumn& column, const std::string& raw);

// One line of cells, and back.
std::string Joined(const std::vector<std::string>& cells);
std::vector<std::string> Split(const std::string& line);

// A problem of the text at a line and cell (both from 1).
struct ImportError {
    std::size_t line, column;
    std::string message;
};

// A table's text as read: its lines, its table, and what each cell of the header is.
struct ImportTable {
    std::vector<std::string> lines;  // the header first; no line ends
    TableKind kind = TableKind::Units;
    std::vector<std::string> header;           // the header's cells without their quotes
    std::vector<std::string> keys;             // KeyColumns(kind)
    std::vector<int> keyAt;                    // the cell of each key column
    std::vector<const TableColumn*> columnAt;  // for each cell; nullptr for a key column
};

// What a text file that import cannot split into lines is, and what to do, as a message; null
// for text that can be (UTF-8 or ASCII with LF or CR LF line ends).
const char* OtherTextForm(std::string_view content);

// Splits the text into lines and reads the header: the table is `named`, or the one whose columns
// the header names. nullopt after adding the header's errors to `errors` (an empty text, columns
// of several tables or of none, a column named twice or not in the table, a key column missing).
std::optional<ImportTable> ReadImportTable(std::string content, std::optional<TableKind> named,
                                           std::vector<ImportError>& errors);

// Stores the cells of every row into the record its key cells name in `records`, adding an error
// for a row with another number of cells than the header, a row naming no record (looked for in
// `folder`), a record named twice and a cell that cannot be stored.
void StoreImportRows(const ImportTable& table,
                     const std::map<std::vector<std::string>, void*>& records,
                     const std::string& folder, std::vector<ImportError>& errors);

}  // namespace vud::cli
