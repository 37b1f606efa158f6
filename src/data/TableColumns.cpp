/*
 * Describes each kind of record as a list of columns and reads or writes single cells through
 * them. MakeColumns runs the field visitors over one sample record per kind, and ColumnCollector
 * turns each field's address into an offset from the record's start. TableColumns keeps these
 * lists for the whole run of the program. The cell functions add a column's offset to a record's
 * address and treat the bytes there by the column's type, so a column must be used only with
 * records of its own kind.
 */
#include "data/TableColumns.h"

#include <array>
#include <cstring>
#include <limits>

#include "data/CharacterRecord.h"
#include "data/MenuTable.h"
#include "data/MuaTable.h"
#include "data/RecordFields.h"

namespace vud {

namespace {

// Collects the columns of a record from its field list, with offsets from a record's start.
class ColumnCollector {
public:
    // The fields visited later must belong to this very record, since offsets are differences from
    // its address. The vector is kept by reference and must outlive the collector.
    ColumnCollector(const void* record, std::vector<TableColumn>& out)
        : base_(static_cast<const char*>(record)), out_(out) {}

    template <typename T>
    void value(const char* name, const T& x) {
        Add(name, name, -1, TypeOf<T>(), &x, sizeof(T));
    }
    // The capacity is not kept in the column, so CellHighest gives the limit of the number type
    // and not the number of entries that fit.
    template <typename T>
    void count(const char* name, const T& x, int /*capacity*/) {
        value(name, x);
    }
    // The field has its place in the record whatever file version it came from, so it gets a
    // column like the others.
    template <typename T>
    void notInVersion5(const char* name, const T& x) {
        value(name, x);
    }
    // An array "x" of two elements gives the columns "x[0]" and "x[1]", both with the field name
    // "x" and with element 0 and 1.
    template <typename T, std::size_t N>
    void array(const char* name, const T (&x)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            Add(std::string(name) + '[' + std::to_string(i) + ']', name, static_cast<int>(i),
                TypeOf<T>(), &x[i], sizeof(T));
        }
    }
    template <typename T, std::size_t N>
    void group(const char* name, const T (&x)[N]) {
        array(name, x);
    }
    // The size is that of the whole buffer, including the byte for the terminating zero.
    template <std::size_t N>
    void text(const char* name, const char (&x)[N]) {
        Add(name, name, -1, CellType::Text, &x, N);
    }

private:
    // A field of another type stops the build at the assertion instead of being read later with
    // the wrong size or sign.
    template <typename T>
    static constexpr CellType TypeOf() {
        if constexpr (std::is_same_v<T, std::int16_t>) {
            return CellType::Int16;
        } else if constexpr (std::is_same_v<T, std::uint32_t>) {
            return CellType::UInt32;
        } else {
            static_assert(std::is_same_v<T, std::int32_t>);
            return CellType::Int32;
        }
    }
    // A field 12 bytes after the record's start gets offset 12, which then holds for every record
    // of the same type.
    void Add(std::string name, std::string field, int element, CellType type, const void* at,
             std::size_t size) {
        out_.push_back({std::move(name), std::move(field), element, type,
                        static_cast<std::size_t>(static_cast<const char*>(at) - base_), size});
    }

    const char* base_;
    std::vector<TableColumn>& out_;
};

// The record only lends its addresses; the collector reads none of its values.
template <typename R, typename Visit>
std::vector<TableColumn> Collect(Visit visit) {
    static const R record{};
    std::vector<TableColumn> columns;
    ColumnCollector collector(&record, columns);
    visit(record, collector);
    return columns;
}

// The lists must stand in the order of TableKind, because TableColumns uses the kind as the index.
// A new kind also needs its name in TableName and a higher kTableKindCount.
std::array<std::vector<TableColumn>, kTableKindCount> MakeColumns() {
    auto call = [](auto visit) {
        return [visit](const auto& r, ColumnCollector& c) { visit(r, c); };
    };
    return {
        // The unit's common fields, then how many entries its two button lists have in use.
        Collect<CharacterRecord>(call([](const CharacterRecord& r, ColumnCollector& c) {
            fields::VisitUnitCommon(r, c);
            c.value("commandCount", r.commandCount);
            c.value("subMenuCount", r.subMenuCount);
        })),
        Collect<GradeRecord>(
            call([](const GradeRecord& r, ColumnCollector& c) { fields::VisitGrade(r, c); })),
        Collect<LevelRecord>(
            call([](const LevelRecord& r, ColumnCollector& c) { fields::VisitLevel(r, c); })),
        Collect<MenuButton>(
            call([](const MenuButton& r, ColumnCollector& c) { fields::VisitButton(r, c); })),
        Collect<MagicEntry>(
            call([](const MagicEntry& r, ColumnCollector& c) { fields::VisitMagicEntry(r, c); })),
        Collect<UpgradeEntry>(call(
            [](const UpgradeEntry& r, ColumnCollector& c) { fields::VisitUpgradeEntry(r, c); })),
        Collect<AbilityEntry>(call(
            [](const AbilityEntry& r, ColumnCollector& c) { fields::VisitAbilityEntry(r, c); })),
        Collect<ObjectTypeRecord>(call(
            [](const ObjectTypeRecord& r, ColumnCollector& c) { fields::VisitObjectType(r, c); })),
    };
}

}  // namespace

// The kind is used as an index without a check, so it must be one of the enumerators.
const char* TableName(TableKind kind) {
    static constexpr const char* kNames[kTableKindCount] = {
        "Units", "Grades", "Levels", "Buttons", "Magic", "Upgrades", "Abilities", "Object Types"};
    return kNames[static_cast<int>(kind)];
}

// The lists of all kinds are built together on the first call, and later calls share them. The
// reference may be kept, as the lists are never rebuilt.
const std::vector<TableColumn>& TableColumns(TableKind kind) {
    static const auto columns = MakeColumns();
    return columns[static_cast<int>(kind)];
}

// The 64-bit result can hold the limits of both signed and unsigned 32-bit columns. A text column
// lands in the default branch, where its result means nothing.
std::int64_t CellLowest(const TableColumn& column) {
    switch (column.type) {
        case CellType::Int16:
            return std::numeric_limits<std::int16_t>::min();
        case CellType::UInt32:
            return 0;
        default:
            return std::numeric_limits<std::int32_t>::min();
    }
}

std::int64_t CellHighest(const TableColumn& column) {
    switch (column.type) {
        case CellType::Int16:
            return std::numeric_limits<std::int16_t>::max();
        case CellType::UInt32:
            return std::numeric_limits<std::uint32_t>::max();
        default:
            return std::numeric_limits<std::int32_t>::max();
    }
}

// memcpy reads the value without depending on alignment or on the type behind the pointer. A text
// column gives 0, which cannot be told from a stored 0.
std::int64_t CellNumber(const void* record, const TableColumn& column) {
    const char* at = static_cast<const char*>(record) + column.offset;
    switch (column.type) {
        case CellType::Int16: {
            std::int16_t v;
            std::memcpy(&v, at, sizeof v);
            return v;
        }
        case CellType::UInt32: {
            std::uint32_t v;
            std::memcpy(&v, at, sizeof v);
            return v;
        }
        case CellType::Int32: {
            std::int32_t v;
            std::memcpy(&v, at, sizeof v);
            return v;
        }
        case CellType::Text:
            break;
    }
    return 0;
}

// The casts drop high bits silently: 40000 put into an Int16 column is stored as -25536. This is
// why the range has to be checked with CellLowest and CellHighest first. A text column is left
// unchanged.
void SetCellNumber(void* record, const TableColumn& column, std::int64_t value) {
    char* at = static_cast<char*>(record) + column.offset;
    switch (column.type) {
        case CellType::Int16: {
            const auto v = static_cast<std::int16_t>(value);
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case CellType::UInt32: {
            const auto v = static_cast<std::uint32_t>(value);
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case CellType::Int32: {
            const auto v = static_cast<std::int32_t>(value);
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case CellType::Text:
            break;
    }
}

// The pointer leads into the record itself and is valid only as long as the record stays where it
// is. Writers must stay within column.size bytes.
char* CellAddress(void* record, const TableColumn& column) {
    return static_cast<char*>(record) + column.offset;
}

}  // namespace vud
