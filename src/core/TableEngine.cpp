/*
 * Presents editor data as tables of rows and cells, where a row is a small (unit, index) pair and
 * a cell is found by column number. BuildRows derives the rows from the counts stored in the data,
 * and Refresh caches them together with the reverse map that RowOf reads, so row numbers hold only
 * until a Refresh that returns true. Column numbers run through the fixed columns first and then
 * through the fields, which is why lookups try Field before the fixed names. An edit goes from
 * FindRow, which turns key texts into a row, to Parse, which checks the text and makes a Value,
 * and then to Store, which writes it into the record. Nothing is copied out of the source: Record
 * returns an address inside it, and both reads and writes go through that address.
 */
#include "core/TableEngine.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/EditorCore.h"
#include "core/GameNames.h"
#include "core/TabText.h"
#include "data/Cp949.h"

namespace vud {

namespace {

constexpr FixedColumn kUnitColumns[] = {{"file", true, false}, {"id", true, false}};
// The order matters: FindRow takes the column at position 2 as the one that numbers the record
// within its unit, here and in the levels table. The nation and charHanName columns are not keys,
// so they describe the row without helping to find it.
constexpr FixedColumn kGradeColumns[] = {{"file", true, false},
                                         {"id", true, false},
                                         {"grade", true, true},
                                         {"nation", false, true},
                                         {"charHanName", false, false}};
constexpr FixedColumn kLevelColumns[] = {{"file", true, false},
                                         {"id", true, false},
                                         {"level", true, true},
                                         {"nation", false, true},
                                         {"charHanName", false, false}};
constexpr FixedColumn kButtonColumns[] = {{"button", true, true}};
// FindRow names column 0 when no record number was given, so entry has to stay first.
constexpr FixedColumn kEntryColumns[] = {{"entry", true, true}, {"name", true, false}};

// Read in both directions, by TableCommandName and TableOfCommandName, so one line here serves
// both lookups.
constexpr struct {
    const char* name;
    TableKind kind;
} kCommandNames[] = {
    {"units", TableKind::Units},         {"grades", TableKind::Grades},
    {"levels", TableKind::Levels},       {"buttons", TableKind::Buttons},
    {"magic", TableKind::Magic},         {"upgrades", TableKind::Upgrades},
    {"abilities", TableKind::Abilities}, {"objecttypes", TableKind::ObjectTypes},
};

// The sizes are compared first because std::equal reads b for as long as a lasts. The casts are
// needed because std::tolower is undefined for negative char values, which bytes above 127 can be.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Reads a plain decimal number and gives nothing for empty text, a sign, a decimal point or an
// inner space. For example " 12 " is trimmed and gives 12, while "-1" and "1.0" give nothing.
std::optional<int> Whole(std::string_view text) {
    text = Trimmed(text);
    // Nine digits reach at most 999999999, which fits in a 32-bit int, so the sum below cannot
    // overflow. Leading zeros count towards the nine.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Where the records of a table lie in a unit, the button table or the magic tables.
void* RecordIn(TableKind kind, CharacterRecord* unit, MenuTable* menu, MuaTable* mua, int index) {
    switch (kind) {
        case TableKind::Units:
            return unit;
        case TableKind::Grades:
            return unit ? &unit->grades[index] : nullptr;
        case TableKind::Levels:
            return unit ? &unit->levels[index] : nullptr;
        case TableKind::Buttons:
            return menu ? &menu->buttons[index] : nullptr;
        case TableKind::Magic:
            return mua ? &mua->magicEntries[index] : nullptr;
        case TableKind::Upgrades:
            return mua ? &mua->upgradeEntries[index] : nullptr;
        case TableKind::Abilities:
            return mua ? &mua->abilityEntries[index] : nullptr;
        case TableKind::ObjectTypes:
            return mua ? &mua->objectTypeRecords[index] : nullptr;
    }
    return nullptr;
}

// The counts come from the data itself, so they may be negative or larger than the array. With a
// capacity of 10, a count of -3 gives 0 rows and a count of 50 gives 10.
int Clamped(std::int32_t count, int capacity) {
    return std::clamp(count, 0, capacity);
}

// A cell's text into a text field's bytes (the whole buffer), the reason when it cannot be: as
// a tab-separated cell holds it (escaped), or as typed into a cell.
std::string TextBytes(const FieldInfo& field, std::string_view cell, bool escaped,
                      std::vector<char>& bytes) {
    const std::size_t size = field.column->size;
    // Zeroing the whole buffer first keeps bytes of the field's former text from surviving behind
    // a shorter one.
    bytes.assign(size, '\0');
    if (escaped) {
        // An empty reason means success, so it is returned as it is; otherwise the field's name is
        // put in front.
        std::string why = StoreTextFieldCell(cell, bytes.data(), size, field.name());
        return why.empty() ? why : field.name() + ": " + why;
    }
    const std::optional<std::size_t> count = Cp949ByteCount(cell);
    // A NUL inside the text is turned away together with characters that do not convert, because a
    // zero byte would end the text early.
    if (!count || cell.find('\0') != std::string_view::npos)
        return field.name() + ": the text has a character that CP949 cannot hold";
    // One byte stays free for the terminating zero, and the limit counts CP949 bytes, not
    // characters. A 16-byte field holds 15 bytes, so eight Hangul syllables at two bytes each need
    // 16 and are refused.
    if (*count > size - 1) {
        return field.name() + ": the text needs " + std::to_string(*count) + " bytes; the field " +
               "holds " + std::to_string(size - 1);
    }
    if (!SetFieldFromUtf8(bytes.data(), size, cell)) return field.name() + ": cannot be stored";
    return {};
}

}  // namespace

// The three accessors hand out plain pointers to data the editor core keeps, so callers must not
// delete them or hold them past a change of that data.
CharacterRecord* EditorTables::Unit(std::int32_t unit) const {
    return core_.UnitData(unit);
}
MenuTable* EditorTables::Menu() const {
    return core_.menuTable.get();
}
MuaTable* EditorTables::Mua() const {
    return core_.muaTable.get();
}

std::span<const FixedColumn> FixedColumnsOf(TableKind kind) {
    switch (kind) {
        case TableKind::Units:
            return kUnitColumns;
        case TableKind::Grades:
            return kGradeColumns;
        case TableKind::Levels:
            return kLevelColumns;
        case TableKind::Buttons:
            return kButtonColumns;
        // The four magic file tables share the same two columns.
        default:
            return kEntryColumns;
    }
}

const char* TableCommandName(TableKind kind) {
    for (const auto& t : kCommandNames) {
        if (t.kind == kind) return t.name;
    }
    // A kind without an entry in the list gives an empty string, not null, so the result can be
    // used as text directly.
    return "";
}

std::optional<TableKind> TableOfCommandName(std::string_view name) {
    for (const auto& t : kCommandNames) {
        if (EqualNoCase(name, t.name)) return t.kind;
    }
    return std::nullopt;
}

std::string FieldCellText(const FieldInfo& field, const void* record) {
    const TableColumn& column = *field.column;
    // Numbers and list values go through FieldValueText; a text is passed with its full buffer
    // size, so bytes behind its terminator are seen as well.
    if (column.type != CellType::Text) return FieldValueText(field, CellNumber(record, column));
    return TextFieldCell(static_cast<const char*>(record) + column.offset, column.size);
}

bool CellNeedsQuotes(const FieldInfo& field, std::string_view text) {
    return field.kind == FieldKind::Text && SpreadsheetTakesAsNonText(text);
}

// The source is kept by reference and must outlive the table. Refresh runs last because it needs
// the kind and the source in place.
Table::Table(TableKind kind, const TableSource& source)
    : kind_(kind), source_(source), fixed_(FixedColumnsOf(kind)), fields_(TableFields(kind)) {
    Refresh();
}

// Builds the rows from the data as it is now, ordered by unit and then by index. That fixed order
// lets Refresh and RowsDiffer detect a change by comparing whole lists.
std::vector<TableRow> Table::BuildRows() const {
    std::vector<TableRow> rows;
    const auto perUnit = [&](auto count) {
        for (std::int32_t unit = 0; unit < kCharacterIdCount; ++unit) {
            const CharacterRecord* r = source_.Unit(unit);
            // Units without data have no grade or level rows, since their counts would have to be
            // read from the record.
            if (!r) continue;
            for (int i = 0, n = count(*r); i < n; ++i) rows.push_back({unit, i});
        }
    };
    const auto entries = [&](std::int32_t count, int capacity) {
        for (int i = 0, n = Clamped(count, capacity); i < n; ++i) rows.push_back({-1, i});
    };
    const MenuTable* menu = source_.Menu();
    const MuaTable* mua = source_.Mua();
    switch (kind_) {
        case TableKind::Units:
            // Each unit id gets a row here even when it has no data, so a row's number equals its
            // unit id and Record may be null for it.
            for (std::int32_t unit = 0; unit < kCharacterIdCount; ++unit) rows.push_back({unit, 0});
            break;
        case TableKind::Grades:
            perUnit([](const CharacterRecord& r) { return Clamped(r.numberOfGrade, kMaxGrades); });
            break;
        case TableKind::Levels:
            perUnit([](const CharacterRecord& r) { return Clamped(r.numberOfLevel, kMaxLevels); });
            break;
        case TableKind::Buttons:
            if (menu) entries(menu->buttonCount, kMaxButtons);
            break;
        case TableKind::Magic:
            if (mua) entries(mua->magicCount, kMaxMagicEntries);
            break;
        case TableKind::Upgrades:
            if (mua) entries(mua->upgradeCount, kMaxUpgradeEntries);
            break;
        case TableKind::Abilities:
            if (mua) entries(mua->abilityCount, kMaxAbilityEntries);
            break;
        case TableKind::ObjectTypes:
            if (mua) entries(mua->objectTypeCount, kMaxObjectTypeRecords);
            break;
    }
    return rows;
}

// Compares which records are in use, not what their cells hold: an edited cell leaves the result
// false, while a changed grade count can make it true. After true, row numbers held elsewhere may
// point at other records.
bool Table::Refresh() {
    std::vector<TableRow> rows = BuildRows();
    if (rows == rows_) return false;
    rows_ = std::move(rows);
    // The map has to be rebuilt together with rows_, or RowOf would return positions from the
    // former list.
    rowOf_.clear();
    for (int i = 0; i < RowCount(); ++i) rowOf_[{Row(i).unit, Row(i).index}] = i;
    return true;
}

int Table::RowOf(const TableRow& row) const {
    const auto found = rowOf_.find({row.unit, row.index});
    return found == rowOf_.end() ? -1 : found->second;
}

int Table::KeyCount() const {
    return static_cast<int>(
        std::count_if(fixed_.begin(), fixed_.end(), [](const FixedColumn& c) { return c.key; }));
}

// Maps a column number to its field by taking off the fixed columns. In the grades table, with
// five fixed columns, column 5 is field 0 and column 4 gives null.
const FieldInfo* Table::Field(int column) const {
    const int f = column - FixedCount();
    return f >= 0 && f < static_cast<int>(fields_.size()) ? &fields_[static_cast<std::size_t>(f)]
                                                          : nullptr;
}

std::string Table::ColumnName(int column) const {
    if (const FieldInfo* field = Field(column)) return field->name();
    return column >= 0 && column < FixedCount() ? fixed_[static_cast<std::size_t>(column)].name
                                                : std::string();
}

// Choice and hot key fields also count as numeric, because their cells store a number even though
// they are shown as words.
bool Table::Numeric(int column) const {
    if (const FieldInfo* field = Field(column)) return field->kind != FieldKind::Text;
    return column >= 0 && column < FixedCount() && fixed_[static_cast<std::size_t>(column)].numeric;
}

int Table::ColumnNamed(std::string_view name) const {
    return TableColumnNamed(kind_, name);
}

// Matches names exactly, letter case included. Fixed columns are tried first, so a fixed name
// hides a field of the same name.
int TableColumnNamed(TableKind kind, std::string_view name) {
    const std::span<const FixedColumn> fixed = FixedColumnsOf(kind);
    for (std::size_t c = 0; c < fixed.size(); ++c) {
        if (name == fixed[c].name) return static_cast<int>(c);
    }
    // The subtraction gives the field's position only because FieldNamed returns a pointer into
    // the same vector that TableFields returns. Field 3 of the grades table thus becomes column 5
    // + 3 = 8.
    if (const FieldInfo* field = FieldNamed(kind, name))
        return static_cast<int>(fixed.size()) + static_cast<int>(field - TableFields(kind).data());
    return -1;
}

int TableColumnCount(TableKind kind) {
    return static_cast<int>(FixedColumnsOf(kind).size() + TableFields(kind).size());
}

bool ColumnHoldsText(TableKind kind, int column) {
    const std::span<const FixedColumn> fixed = FixedColumnsOf(kind);
    // The nation column is marked numeric for its value, but its cell is written as FieldValueText
    // gives it, so it is singled out as text here.
    if (column >= 0 && static_cast<std::size_t>(column) < fixed.size())
        return !fixed[static_cast<std::size_t>(column)].numeric ||
               std::string_view(fixed[static_cast<std::size_t>(column)].name) == "nation";
    // A negative column wraps to a huge value here, so the test on the next line must come before
    // f is used as an index.
    const std::size_t f = static_cast<std::size_t>(column) - fixed.size();
    if (column < 0 || f >= TableFields(kind).size()) return false;
    const FieldKind k = TableFields(kind)[f].kind;
    return k == FieldKind::Text || k == FieldKind::Choice || k == FieldKind::HotKey;
}

// Looks the record up anew on each call, so the address follows the source when it replaces a unit
// or table. Rows outside the unit tables carry unit -1, which must not be passed to the source.
void* Table::Record(int row) const {
    const TableRow& r = Row(row);
    return RecordIn(kind_, r.unit >= 0 ? source_.Unit(r.unit) : nullptr, source_.Menu(),
                    source_.Mua(), r.index);
}

// Differs from CellForm just for text fields, which are decoded to UTF-8 without the escapes a
// tab-separated cell needs.
std::string Table::CellText(int row, int column) const {
    const FieldInfo* field = Field(column);
    if (!field || field->kind != FieldKind::Text) return CellForm(row, column);
    const void* record = Record(row);
    if (!record) return {};
    return FieldToUtf8(static_cast<const char*>(record) + field->column->offset,
                       field->column->size);
}

std::string Table::CellForm(int row, int column) const {
    const TableRow& r = Row(row);
    if (const FieldInfo* field = Field(column)) {
        const void* record = Record(row);
        return record ? FieldCellText(*field, record) : std::string();
    }
    const std::string name = ColumnName(column);
    if (name == "file") return UnitFileTable[r.unit];
    if (name == "id") return kCharacterIdNames[r.unit];
    // Grades, levels and buttons are stored from 0 but shown from 1, so index 0 reads "1". Entries
    // of the magic tables are shown from 0, as stored.
    if (name == "grade" || name == "level" || name == "button") return std::to_string(r.index + 1);
    if (name == "entry") return std::to_string(r.index);
    if (name == "name") return TableEntryName(kind_, r.index);
    // The unit's facts beside its grades and levels.
    const CharacterRecord* unit = source_.Unit(r.unit);
    if (!unit) return {};
    if (name == "charHanName") return FieldToUtf8(unit->charHanName);
    // What remains is the nation column. The units table's own field supplies the wording, so that
    // field must stay in the schema under this name.
    return FieldValueText(*FieldNamed(TableKind::Units, "nation"), unit->nation);
}

std::optional<std::int64_t> Table::CellNumber(int row, int column) const {
    const TableRow& r = Row(row);
    if (const FieldInfo* field = Field(column)) {
        const void* record = Record(row);
        if (!record || field->kind == FieldKind::Text) return std::nullopt;
        // The namespace is spelled out because the member function of the same name hides the free
        // one.
        return vud::CellNumber(record, *field->column);
    }
    const std::string name = ColumnName(column);
    if (name == "nation") {
        const CharacterRecord* unit = source_.Unit(r.unit);
        return unit ? std::optional<std::int64_t>(unit->nation) : std::nullopt;
    }
    if (!Numeric(column)) return std::nullopt;
    // Keeps the same numbering as CellForm, so a cell's value and its text agree.
    return name == "entry" ? r.index : r.index + 1;
}

// Resolves the key texts to a unit and an index first and looks for the row afterwards, so the
// order of the keys does not matter. Columns that are not keys, such as nation, are passed over.
// On refusal row stays -1 and refused says why. It searches the rows of the last Refresh, so
// refresh first if the data may have changed.
Table::Found Table::FindRow(const std::vector<std::pair<int, std::string>>& keys) const {
    Found found;
    std::optional<int> unit, index;
    const auto fail = [&](std::string why) {
        found.refused = std::move(why);
        return found;
    };
    // Several keys may describe the same part of the record, such as file and id, or entry and
    // name. The first one sets the slot and later ones must give the same value: entry 4 beside a
    // name that resolves to entry 6 is refused.
    const auto agree = [&](std::optional<int>& slot, int value, const std::string& column) {
        if (slot && *slot != value) {
            found.refused = "the key columns name different records (" + column + ")";
            return false;
        }
        slot = value;
        return true;
    };
    for (const auto& [column, raw] : keys) {
        const std::string name = ColumnName(column);
        const std::string_view text = Trimmed(raw);
        if (name == "file" || name == "id") {
            std::optional<int> at;
            for (std::int32_t u = 0; u < kCharacterIdCount; ++u) {
                const char* own = name == "file" ? UnitFileTable[u] : kCharacterIdNames[u];
                // Skips units whose name is empty, which an empty key cell would otherwise match.
                // The loop does not stop at a match, so the last one counts.
                if (*own && EqualNoCase(text, own)) at = u;
            }
            if (!at) return fail("no unit has the " + name + " \"" + std::string(text) + "\"");
            if (!agree(unit, *at, name)) return found;
        } else if (name == "grade" || name == "level" || name == "button") {
            const std::optional<int> n = Whole(text);
            if (!n || *n < 1)
                return fail(name + " \"" + std::string(text) + "\" is not a number from 1");
            // Turns the shown number into the stored index, so grade "1" becomes 0; this is why 0
            // was refused above.
            if (!agree(index, *n - 1, name)) return found;
        } else if (name == "entry") {
            const std::optional<int> n = Whole(text);
            if (!n) return fail("entry \"" + std::string(text) + "\" is not a number from 0");
            if (!agree(index, *n, name)) return found;
        } else if (name == "name") {
            std::optional<int> at;
            // Searches rows in use only, so the name of an entry beyond the table's count is not
            // found.
            for (int i = 0; i < RowCount(); ++i) {
                if (EqualNoCase(text, TableEntryName(kind_, Row(i).index))) at = Row(i).index;
            }
            if (!at) return fail("no entry is named \"" + std::string(text) + "\"");
            if (!agree(index, *at, name)) return found;
        }
    }
    const bool unitRows =
        kind_ == TableKind::Units || kind_ == TableKind::Grades || kind_ == TableKind::Levels;
    if (unitRows && !unit) return fail("the row names no unit (file or id)");
    // A unit is a single record, so its index is fixed at 0 to match the rows BuildRows makes.
    if (kind_ == TableKind::Units) index = 0;
    // In the unit tables position 2 holds grade or level; in the others position 0 holds button or
    // entry.
    if (!index) return fail("the row names no " + std::string(fixed_[unitRows ? 2 : 0].name));
    const int row = RowOf({unitRows ? *unit : -1, *index});
    if (row < 0) {
        std::string what;
        if (unitRows) what = UnitFileTable[*unit];
        if (kind_ != TableKind::Units) {
            // The message repeats the number as the user knows it: from 0 for the magic tables,
            // from 1 for the rest. The comparison relies on the magic kinds being declared from
            // Magic onwards.
            what += (what.empty() ? "" : " ") + std::string(fixed_[unitRows ? 2 : 0].name) + " " +
                    std::to_string(kind_ >= TableKind::Magic ? *index : *index + 1);
        }
        return fail("no such record in use (" + what + ")");
    }
    // Being in the row list is not enough for the units table, which also lists units without
    // data.
    if (!Record(row))
        return fail(std::string("the unit has no data (") + UnitFileTable[*unit] + ")");
    found.row = row;
    return found;
}

bool Table::KeysNameRows(const std::vector<int>& columns) const {
    std::vector<std::string> names;
    for (int c : columns) names.push_back(ColumnName(c));
    return vud::KeysNameRows(kind_, names);
}

// Looks at column names alone, so it can be asked before any row is read; FindRow still checks the
// values. A number column counts only in its own table: file and level name a level, but cannot
// name a grade.
bool KeysNameRows(TableKind kind, const std::vector<std::string>& names) {
    bool unit = false, index = false;
    for (const std::string& name : names) {
        if (name == "file" || name == "id") unit = true;
        if ((name == "grade" && kind == TableKind::Grades) ||
            (name == "level" && kind == TableKind::Levels) ||
            (name == "button" && kind == TableKind::Buttons) ||
            ((name == "entry" || name == "name") && kind >= TableKind::Magic))
            index = true;
    }
    switch (kind) {
        case TableKind::Units:
            return unit;
        case TableKind::Grades:
        case TableKind::Levels:
            return unit && index;
        default:
            return index;
    }
}

std::string Table::RowName(int row) const {
    const TableRow& r = Row(row);
    switch (kind_) {
        case TableKind::Units:
            return UnitFileTable[r.unit];
        case TableKind::Grades:
            return std::string(UnitFileTable[r.unit]) + " grade " + std::to_string(r.index + 1);
        case TableKind::Levels:
            return std::string(UnitFileTable[r.unit]) + " level " + std::to_string(r.index + 1);
        case TableKind::Buttons:
            return "button " + std::to_string(r.index + 1);
        default:
            return TableEntryName(kind_, r.index);
    }
}

// Checks and converts without touching the record, so a refused text leaves the data unchanged.
// The result is usable when refused is empty.
Table::Value Table::Parse(int row, int column, std::string_view text, bool escaped) const {
    Value value;
    const FieldInfo* field = Field(column);
    if (!field) {
        value.refused = ColumnName(column) + " names the row and is not edited";
        return value;
    }
    if (field->kind == FieldKind::Text) {
        value.refused = TextBytes(*field, text, escaped, value.bytes);
        return value;
    }
    const ParsedNumber parsed = ParseFieldNumber(*field, text);
    if (!parsed.value) {
        value.refused = parsed.refused;
        return value;
    }
    value.number = *parsed.value;
    // An identity field repeats the row's own position, so a different value would make the record
    // contradict its place. The check uses the stored index: for the button shown as 3 the value
    // must come out as 2. A negative row means no row is known yet, and the check is left out.
    if (field->identity && row >= 0) {
        const TableRow& r = Row(row);
        const std::int64_t own = kind_ == TableKind::Units ? r.unit : r.index;
        if (value.number != own)
            value.refused =
                field->name() + " must be the row's own (" + FieldValueText(*field, own) + ")";
    }
    return value;
}

// Const because the table itself does not change; the write lands in the source's record. False
// covers a refused value and a row without data as well as a value that is already there.
bool Table::Store(int row, int column, const Value& value) const {
    const FieldInfo* field = Field(column);
    void* record = Record(row);
    if (!field || !record || !value.refused.empty()) return false;
    char* at = CellAddress(record, *field->column);
    if (field->kind == FieldKind::Text) {
        // The size test comes first because it keeps the compare and the copy inside both buffers.
        // The whole buffer is compared, so a difference behind the visible text also counts as a
        // change.
        if (value.bytes.size() != field->column->size ||
            std::memcmp(at, value.bytes.data(), value.bytes.size()) == 0)
            return false;
        std::memcpy(at, value.bytes.data(), value.bytes.size());
        return true;
    }
    if (vud::CellNumber(record, *field->column) == value.number) return false;
    SetCellNumber(record, *field->column, value.number);
    return true;
}

}  // namespace vud
