#pragma once
// What every field of every table is, said once: its name (the table column's, as the JSON form
// names it), the label its page shows, its kind (a number, a CP949 text, a choice from a list, a
// set of flags, a hot key), the lowest and highest value the editor accepts, and whether it is
// the row's own identity. The pages, the data tables, export and import, lint and the problems
// list, quick find and the edit history's step names all read these entries.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/CharacterRecord.h"
#include "data/TableColumns.h"

namespace vud {

// The lists of the Common and Button pages, in list order.
inline constexpr const char* kNationNames[] = {"Human", "Devil", "Neutral",
                                               "Hero",  "Misc",  "Resource"};
inline constexpr const char* kObjectStyleNames[] = {"Character", "Building"};
inline constexpr const char* kLayerNames[] = {"Ground", "Sky", "Middle"};
inline constexpr const char* kAttackStyleNames[] = {"Ground", "Sky", "All", "NIL"};
inline constexpr const char* kBooleanNames[] = {"FALSE", "TRUE"};
// Compare operators from -1 ("Nil", no condition) on; join operators from 0.
inline constexpr const char* kCompareOpNames[] = {"Nil", "==", "<", ">", "<=", ">=", "!="};
inline constexpr const char* kJoinOpNames[] = {"And", "Or"};
// The size classes of the Object Type page's radio buttons.
inline constexpr const char* kSizeClassNames[] = {"SS", "S", "SM", "M", "ML", "L", "H"};

enum class FieldKind : std::uint8_t {
    Number,  // an integer
    Text,    // CP949 text of the column's size, its last byte kept zero
    Choice,  // a value of a list: names[value - first]
    Flags,   // bits: names[n] for bit n
    HotKey,  // a letter: 0 to 25 for A to Z, -1 for none ("@")
};

struct FieldInfo {
    TableKind table = TableKind::Units;
    const TableColumn* column = nullptr;  // where it lies in its row's record
    const char* label = "";               // as its page shows it ("Hit Point:")
    FieldKind kind = FieldKind::Number;
    std::int64_t lowest = 0;  // the values the editor accepts
    std::int64_t highest = 0;
    std::span<const char* const> names;  // Choice, Flags
    std::int32_t first = 0;              // Choice: the value of names[0]
    bool count = false;                  // how many entries of a list are in use
    bool identity = false;               // the row's own number: it names the row, never edited

    const std::string& name() const { return column->name; }
    // The label without its colon, and an array element's number counted from 1 ("Ground
    // Attack Point 2"): how a step, a problem or a view names the field.
    std::string Title() const;
};

// Every field of a table, in the order of its columns (TableColumns).
const std::vector<FieldInfo>& TableFields(TableKind kind);
// The field of a column name ("hitPoint", "groundAttackPoint[1]"); null for none.
const FieldInfo* FieldNamed(TableKind kind, std::string_view name);
// The field that lies at a byte offset of a table's record (for a text, anywhere in it).
const FieldInfo* FieldAt(TableKind kind, std::size_t offset);

// The field at a byte offset of one of the editor's three blocks (a CharacterRecord, the
// MenuTable, the MuaTable), and the index of its record in its table (a grade, a button, an
// entry; 0 for the unit's own fields); no field for bytes no table column stands for.
enum class SchemaBlock { Unit, Menu, Mua };
struct BlockField {
    const FieldInfo* field = nullptr;
    int index = -1;
};
BlockField FieldInBlock(SchemaBlock block, std::size_t offset);

// A number as the field shows it: a list's name, a hot key's letter ("@" for none, "#40" for
// another value), otherwise its digits.
std::string FieldValueText(const FieldInfo& field, std::int64_t value);

// A text typed for a number field: a number, a name of the field's list (any letter case) or a
// hot key's letter; nothing, with the reason, when it is neither or lies outside the field's
// limits ("numberOfGrade must be 1 to 30").
struct ParsedNumber {
    std::optional<std::int64_t> value;
    std::string refused;
};
ParsedNumber ParseFieldNumber(const FieldInfo& field, std::string_view text);
// Why a value does not suit the field (outside its limits, not in its list); empty when it does.
std::string FieldValueProblem(const FieldInfo& field, std::int64_t value);

// How records are numbered where users see them: grades, levels, buttons and list entries from
// 1 ("button 61"), magic file entries by their number and name.
std::string ButtonNumberText(std::int32_t index);  // "button 61 (index 60)"

}  // namespace vud
