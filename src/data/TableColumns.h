#pragma once
// The data as tables: one table per kind of record (units, grades, levels, buttons and the magic
// file's four tables), one column per field as the field lists name it ("hitPoint"), an array as
// one column per element ("groundAttackPoint[0]"). A column knows where its field lies in its
// row's record, so a cell is read and written in place.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vud {

enum class TableKind { Units, Grades, Levels, Buttons, Magic, Upgrades, Abilities, ObjectTypes };
inline constexpr int kTableKindCount = 8;
inline constexpr TableKind kTableKinds[kTableKindCount] = {
    TableKind::Units, TableKind::Grades,   TableKind::Levels,    TableKind::Buttons,
    TableKind::Magic, TableKind::Upgrades, TableKind::Abilities, TableKind::ObjectTypes};

enum class CellType : std::uint8_t { Int32, UInt32, Int16, Text };

struct TableColumn {
    std::string name;   // "hitPoint", "groundAttackPoint[0]"
    std::string field;  // "groundAttackPoint"
    int element = -1;   // the index in an array field; -1 for a single value
    CellType type = CellType::Int32;
    std::size_t offset = 0;  // in the row's record
    std::size_t size = 0;    // bytes; a text's whole buffer, its last byte kept zero
};

// "Units", "Grades", ..., "Object Types".
const char* TableName(TableKind kind);
// The table's columns in the order of its record's fields.
const std::vector<TableColumn>& TableColumns(TableKind kind);

// The lowest and highest value a number column stores.
std::int64_t CellLowest(const TableColumn& column);
std::int64_t CellHighest(const TableColumn& column);
// A number cell of a record (its unsigned value for UInt32).
std::int64_t CellNumber(const void* record, const TableColumn& column);
// Stores a number within the column's range (the caller checks it).
void SetCellNumber(void* record, const TableColumn& column, std::int64_t value);
// Where a cell lies in a record.
char* CellAddress(void* record, const TableColumn& column);

}  // namespace vud
