#pragma once
// The text form of the tables that `vudcli export` writes and `vudcli import` reads, over the table
// engine: a tab-separated text (core/TabText.h reads it row by row) with a header naming the
// columns (core/TableEngine.h: the fixed columns that say which record a row is, then the
// fields), read into its table and stored into the records its key cells name. Nothing here
// touches the file system.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/TabText.h"
#include "core/TableEngine.h"

namespace vud::cli {

// A problem of the text at a line and cell (both from 1).
struct ImportError {
    std::size_t line, column;
    std::string message;
};

// A table's header as read: its table, and the table's column of each cell.
struct ImportTable {
    TableKind kind = TableKind::Units;
    std::vector<std::string> header;  // the header's cells without their quotes
    std::vector<int> columnAt;        // the table's column of each cell
};

// Reads the header, the first row of `text` (with at most as many cells as the widest table has
// columns): the table is `named`, or the one whose columns the header names. nullopt after adding
// the header's errors to `errors` (an empty text, a header line too long or without tabs, columns
// of several tables or of none, a column named twice or not in the table, no columns that name
// a record).
std::optional<ImportTable> ReadImportTable(TabTextReader& text, std::optional<TableKind> named,
                                           std::vector<ImportError>& errors);

// Reads the rest of `text`, row by row with at most as many cells as the header, and stores the
// cells of every row into the record its key cells name in `table` (rows of `folder`), each as
// the field schema takes it (list names or numbers, limits, a row's own identity). Adds an error
// for a row with fewer cells than the header, a row naming no record, a record named twice, a
// unit's fact beside its grades or levels that differs from the unit's, and a cell that cannot be
// stored. A row with more cells than the header, one too long or a quoted cell not closed is an
// error that ends the reading, and so are kMostImportErrors errors.
inline constexpr std::size_t kMostImportErrors = 1000;
void StoreImportRows(const ImportTable& header, TabTextReader& text, const Table& table,
                     const std::string& folder, std::vector<ImportError>& errors);

}  // namespace vud::cli
