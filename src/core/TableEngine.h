#pragma once
// The data as eight tables of rows and cells, one engine for every view of them: the data tables
// window, vudcli export and import, quick find and the buttons' used-by. A table has a row per
// unit, grade in use, level in use, button in use or entry of a magic file table; first the
// fixed columns (those that say which record a row is, then, beside grades and levels, their
// unit's nation and Korean name), then a column per field of the record (FieldSchema). A cell is
// read from and written to its record in place, wherever the source keeps it.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/FieldSchema.h"
#include "data/CharacterRecord.h"
#include "data/MenuTable.h"
#include "data/MuaTable.h"

namespace vud {

class EditorCore;

// Where a table's records are: every unit's data by its row of the unit file table (null for a
// unit without data), the button table and the magic file's tables (null when absent).
class TableSource {
public:
    virtual CharacterRecord* Unit(std::int32_t unit) const = 0;
    virtual MenuTable* Menu() const = 0;
    virtual MuaTable* Mua() const = 0;

protected:
    ~TableSource() = default;
};

// The data the editor holds: the current unit's record, the units held for the tables, the
// editor's button and magic tables.
class EditorTables final : public TableSource {
public:
    explicit EditorTables(EditorCore& core) : core_(core) {}
    CharacterRecord* Unit(std::int32_t unit) const override;
    MenuTable* Menu() const override;
    MuaTable* Mua() const override;

private:
    EditorCore& core_;
};

struct TableRow {
    std::int32_t unit = -1;  // the unit's row; -1 for the button and magic file tables
    int index = 0;           // grade, level, button or entry from 0; 0 for units
    bool operator==(const TableRow&) const = default;
};

// A column before the fields.
struct FixedColumn {
    const char* name;
    bool key;      // says which record a row is
    bool numeric;  // holds a number
};
// units: file, id; grades: file, id, grade, nation, charHanName (and levels with level);
// buttons: button; the magic file's tables: entry, name.
std::span<const FixedColumn> FixedColumnsOf(TableKind kind);

// The column of a table named so (a fixed column or a field); -1 for none.
int TableColumnNamed(TableKind kind, std::string_view name);
// How many columns a table has (fixed and fields).
int TableColumnCount(TableKind kind);
// Whether columns of these names can name a table's records: a unit by its file or id, and for
// grades and levels the number too; a button by its number; an entry by number or name.
bool KeysNameRows(TableKind kind, const std::vector<std::string>& names);
// Whether a column's cells are texts a spreadsheet must be kept from reading as something else
// (texts, list names, hot keys, the unit's names): quoted when they look like numbers or
// formulas.
bool ColumnHoldsText(TableKind kind, int column);

// The table's name on the command line ("units", "grades", ..., "objecttypes"; any letter case
// is found), and the table of a name.
const char* TableCommandName(TableKind kind);
std::optional<TableKind> TableOfCommandName(std::string_view name);

// A field's text as a tab-separated cell: numbers and list names as FieldValueText writes them,
// texts with \\, \t, \r and \n escaped, or as \hex: and the hex of all their bytes when they
// are not a clean CP949 text followed by zeros.
std::string FieldCellText(const FieldInfo& field, const void* record);
// Whether a field's cell text must be quoted for a spreadsheet to keep it as text.
bool CellNeedsQuotes(const FieldInfo& field, std::string_view text);

class Table {
public:
    Table(TableKind kind, const TableSource& source);

    TableKind kind() const { return kind_; }
    // The rows in use, as the data is now; true when they changed since the last look.
    bool Refresh();
    // Whether Refresh would change the rows.
    bool RowsDiffer() const { return BuildRows() != rows_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    const TableRow& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    // The row of a record; -1 when it is not in use.
    int RowOf(const TableRow& row) const;

    int FixedCount() const { return static_cast<int>(fixed_.size()); }
    int KeyCount() const;
    int ColumnCount() const { return FixedCount() + static_cast<int>(fields_.size()); }
    // The field of a column; null for the fixed columns.
    const FieldInfo* Field(int column) const;
    std::string ColumnName(int column) const;
    bool Numeric(int column) const;
    // The column of a name; -1 for none.
    int ColumnNamed(std::string_view name) const;

    // The record of a row's fields; null when it has none (a unit without data).
    void* Record(int row) const;
    bool HasData(int row) const { return Record(row) != nullptr; }
    // A cell as the tables show it: a text field's text as it is, numbers as FieldValueText
    // writes them; empty for a row without data.
    std::string CellText(int row, int column) const;
    // A cell as a tab-separated text holds it (FieldCellText; fixed columns as shown).
    std::string CellForm(int row, int column) const;
    // A number cell's value; nothing for a text or a row without data.
    std::optional<std::int64_t> CellNumber(int row, int column) const;

    // The row whose key columns hold these texts (column, text); every key given must agree,
    // and enough must be given to name one record. Nothing, with the reason, otherwise.
    struct Found {
        int row = -1;
        std::string refused;
    };
    Found FindRow(const std::vector<std::pair<int, std::string>>& keys) const;
    // Whether these columns (keys among them) can name a record (KeysNameRows).
    bool KeysNameRows(const std::vector<int>& columns) const;
    // How messages and steps name a row: "H_Archer.vud grade 1", "button 3", "Fireball".
    std::string RowName(int row) const;

    // A value for a field cell, from a typed text (escaped: as a tab-separated cell holds it,
    // with escapes, else as typed into a cell) with the field's limits; the reason when refused.
    struct Value {
        std::int64_t number = 0;
        std::vector<char> bytes;  // a text field's whole buffer
        std::string refused;
    };
    Value Parse(int row, int column, std::string_view text, bool escaped) const;
    // Stores a value taken by Parse; false when nothing changed.
    bool Store(int row, int column, const Value& value) const;

private:
    std::vector<TableRow> BuildRows() const;

    TableKind kind_;
    const TableSource& source_;
    std::span<const FixedColumn> fixed_;
    const std::vector<FieldInfo>& fields_;
    std::vector<TableRow> rows_;
    std::map<std::pair<std::int32_t, int>, int> rowOf_;
};

}  // namespace vud
