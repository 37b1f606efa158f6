#include "tables/DataTableModel.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <algorithm>
#include <cstring>
#include <utility>

#include "core/EditorCore.h"
#include "core/GameNames.h"
#include "data/Cp949.h"
#include "pages/Page.h"
#include "tables/TableEditHost.h"

namespace vud {

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("DataTableModel", text);
}

// Where the records of a table lie in a block.
struct RecordArray {
    TableKind kind;
    const void* first;
    std::size_t stride;
    int count;
};

std::vector<RecordArray> ArraysOf(EditorCore& core) {
    std::vector<RecordArray> arrays;
    if (CharacterRecord* r = core.characterRecord.get()) {
        arrays.push_back({TableKind::Grades, r->grades, sizeof(GradeRecord), kMaxGrades});
        arrays.push_back({TableKind::Levels, r->levels, sizeof(LevelRecord), kMaxLevels});
        arrays.push_back({TableKind::Units, r, sizeof(CharacterRecord), 1});
    }
    if (MenuTable* m = core.menuTable.get())
        arrays.push_back({TableKind::Buttons, m->buttons, sizeof(MenuButton), kMaxButtons});
    if (MuaTable* t = core.muaTable.get()) {
        arrays.push_back({TableKind::Magic, t->magicEntries, sizeof(MagicEntry), kMaxMagicEntries});
        arrays.push_back(
            {TableKind::Upgrades, t->upgradeEntries, sizeof(UpgradeEntry), kMaxUpgradeEntries});
        arrays.push_back(
            {TableKind::Abilities, t->abilityEntries, sizeof(AbilityEntry), kMaxAbilityEntries});
        arrays.push_back({TableKind::ObjectTypes, t->objectTypeRecords, sizeof(ObjectTypeRecord),
                          kMaxObjectTypeRecords});
    }
    return arrays;
}

// The record of a table's row in a unit, the button table or the magic tables (each may be null).
const void* RecordIn(TableKind kind, const CharacterRecord* unit, const MenuTable* menu,
                     const MuaTable* mua, int index) {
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

int Clamped(std::int32_t count, int capacity) {
    return std::clamp(count, 0, capacity);
}

}  // namespace

std::vector<std::vector<FieldFacts>> CollectFieldFacts(EditorCore& core,
                                                       const std::vector<CPage*>& pages) {
    std::vector<std::vector<FieldFacts>> facts(kTableKindCount);
    for (TableKind kind : kTableKinds) {
        facts[static_cast<int>(kind)].resize(TableColumns(kind).size());
    }
    const std::vector<RecordArray> arrays = ArraysOf(core);
    for (CPage* page : pages) {
        for (PageExchange::RowFacts& row : page->exchange().Facts()) {
            const auto at = reinterpret_cast<std::uintptr_t>(FieldAddress(row.field));
            for (const RecordArray& array : arrays) {
                const auto first = reinterpret_cast<std::uintptr_t>(array.first);
                const std::size_t span = array.stride * static_cast<std::size_t>(array.count);
                if (at < first || at >= first + span) continue;
                const std::size_t offset = (at - first) % array.stride;
                const std::vector<TableColumn>& columns = TableColumns(array.kind);
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    if (columns[c].offset != offset) continue;
                    facts[static_cast<int>(array.kind)][c] = {true, row.label, row.kind, row.items};
                }
                break;
            }
        }
    }
    // The elements of an array that a page shows one at a time: as the one it showed.
    for (TableKind kind : kTableKinds) {
        const std::vector<TableColumn>& columns = TableColumns(kind);
        std::vector<FieldFacts>& table = facts[static_cast<int>(kind)];
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (table[c].known || columns[c].element < 0) continue;
            for (std::size_t o = 0; o < columns.size(); ++o) {
                if (table[o].known && columns[o].field == columns[c].field) {
                    table[c] = table[o];
                    break;
                }
            }
        }
    }
    return facts;
}

DataTableModel::DataTableModel(TableKind kind, EditorCore& core, TableEditHost* host,
                               QObject* parent)
    : QAbstractTableModel(parent),
      kind_(kind),
      core_(core),
      host_(host),
      fields_(TableColumns(kind)),
      facts_(fields_.size()) {
    switch (kind) {
        case TableKind::Units:
            keyColumns_ = fixedColumns_ = 2;  // file, id
            break;
        case TableKind::Grades:
        case TableKind::Levels:
            keyColumns_ = 3;    // file, id, grade or level
            fixedColumns_ = 5;  // and the unit's nation and charHanName
            break;
        case TableKind::Buttons:
            keyColumns_ = fixedColumns_ = 1;  // button
            break;
        default:
            keyColumns_ = fixedColumns_ = 2;  // entry, name
            break;
    }
    rows_ = BuildRows();
}

void DataTableModel::SetFacts(const std::vector<std::vector<FieldFacts>>& facts) {
    facts_ = facts[static_cast<int>(kind_)];
    facts_.resize(fields_.size());
    nationNames_.clear();
    const std::vector<TableColumn>& common = TableColumns(TableKind::Units);
    for (std::size_t c = 0; c < common.size(); ++c) {
        const FieldFacts& f = facts[static_cast<int>(TableKind::Units)][c];
        if (common[c].name == "nation" && f.kind.kind == RowKind::List && f.kind.first == 0)
            nationNames_ = f.items;
    }
    Refresh();
}

std::vector<DataTableModel::Row> DataTableModel::BuildRows() const {
    std::vector<Row> rows;
    const auto perUnit = [&](auto count) {
        for (std::int32_t unit = 0; unit < kCharacterIdCount; ++unit) {
            const CharacterRecord* r = core_.UnitData(unit);
            if (!r) continue;
            for (int i = 0, n = count(*r); i < n; ++i) rows.push_back({unit, i});
        }
    };
    const auto entries = [&](std::int32_t count, int capacity) {
        for (int i = 0, n = Clamped(count, capacity); i < n; ++i) rows.push_back({-1, i});
    };
    const MenuTable* menu = core_.menuTable.get();
    const MuaTable* mua = core_.muaTable.get();
    switch (kind_) {
        case TableKind::Units:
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

void DataTableModel::Refresh() {
    std::vector<Row> rows = BuildRows();
    if (rows != rows_) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    if (!rows_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

const void* DataTableModel::Record(const Row& row) const {
    return RecordIn(kind_, core_.UnitData(row.unit), core_.menuTable.get(), core_.muaTable.get(),
                    row.index);
}

void* DataTableModel::Record(const Row& row) {
    // The editor's own data, which the model edits.
    return const_cast<void*>(std::as_const(*this).Record(row));
}

const void* DataTableModel::Base(const Row& row) const {
    return RecordIn(kind_, row.unit >= 0 ? core_.UnitRunBaseOf(row.unit) : nullptr,
                    core_.MenuRunBase(), core_.MuaRunBase(), row.index);
}

const TableColumn* DataTableModel::Field(int column) const {
    const int f = column - fixedColumns_;
    return f >= 0 && f < static_cast<int>(fields_.size()) ? &fields_[f] : nullptr;
}

bool DataTableModel::Numeric(int column) const {
    if (const TableColumn* field = Field(column)) return field->type != CellType::Text;
    // grade, level, button, entry numbers and the unit's nation
    switch (kind_) {
        case TableKind::Grades:
        case TableKind::Levels:
            return column == 2 || column == 3;
        case TableKind::Buttons:
            return column == 0;
        case TableKind::Units:
            return false;
        default:
            return column == 0;
    }
}

QString DataTableModel::ColumnName(int column) const {
    if (const TableColumn* field = Field(column)) return QString::fromStdString(field->name);
    switch (kind_) {
        case TableKind::Units:
            return column == 0 ? QStringLiteral("file") : QStringLiteral("id");
        case TableKind::Grades:
        case TableKind::Levels: {
            static const char* const kNames[] = {"file", "id", nullptr, "nation", "charHanName"};
            if (column == 2)
                return kind_ == TableKind::Grades ? QStringLiteral("grade")
                                                  : QStringLiteral("level");
            return QString::fromLatin1(kNames[column]);
        }
        case TableKind::Buttons:
            return QStringLiteral("button");
        default:
            return column == 0 ? QStringLiteral("entry") : QStringLiteral("name");
    }
}

std::int32_t DataTableModel::UnitOf(int row) const {
    return rows_[static_cast<std::size_t>(row)].unit;
}

bool DataTableModel::HasData(int row) const {
    return Record(rows_[static_cast<std::size_t>(row)]) != nullptr;
}

QString DataTableModel::FieldText(const void* record, int column) const {
    const TableColumn& field = *Field(column);
    if (field.type == CellType::Text) {
        return QString::fromStdString(
            FieldToUtf8(static_cast<const char*>(record) + field.offset, field.size));
    }
    const std::int64_t value = vud::CellNumber(record, field);
    const FieldFacts& facts = facts_[static_cast<std::size_t>(column - fixedColumns_)];
    if (facts.kind.kind == RowKind::List || facts.kind.kind == RowKind::Radio) {
        const std::int64_t position = value - facts.kind.first;
        if (position >= 0 && position < facts.items.size())
            return facts.items[static_cast<int>(position)];
    } else if (facts.kind.kind == RowKind::Converted && facts.kind.toText) {
        return facts.kind.toText(static_cast<std::int32_t>(value));
    }
    return QString::number(value);
}

QString DataTableModel::KeyText(const Row& row, int column) const {
    const QString name = ColumnName(column);
    if (name == u"file") return QString::fromUtf8(UnitFileTable[row.unit]);
    if (name == u"id") return QString::fromUtf8(kCharacterIdNames[row.unit]);
    if (name == u"grade" || name == u"level" || name == u"button")
        return QString::number(row.index + 1);
    if (name == u"entry") return QString::number(row.index);
    if (name == u"name") return QString::fromStdString(TableEntryName(kind_, row.index));
    // The unit's facts beside its grades and levels.
    const CharacterRecord* unit = core_.UnitData(row.unit);
    if (!unit) return {};
    if (name == u"charHanName") return QString::fromStdString(FieldToUtf8(unit->charHanName));
    if (unit->nation >= 0 && unit->nation < nationNames_.size()) return nationNames_[unit->nation];
    return QString::number(unit->nation);
}

QString DataTableModel::CellText(int row, int column) const {
    const Row& r = rows_[static_cast<std::size_t>(row)];
    if (column < fixedColumns_) return KeyText(r, column);
    const void* record = Record(r);
    return record ? FieldText(record, column) : QString();
}

std::optional<std::int64_t> DataTableModel::CellNumber(int row, int column) const {
    const Row& r = rows_[static_cast<std::size_t>(row)];
    if (const TableColumn* field = Field(column)) {
        const void* record = Record(r);
        if (!record || field->type == CellType::Text) return std::nullopt;
        return vud::CellNumber(record, *field);
    }
    const QString name = ColumnName(column);
    if (name == u"nation") {
        const CharacterRecord* unit = core_.UnitData(r.unit);
        if (unit) return unit->nation;
        return std::nullopt;
    }
    if (!Numeric(column)) return std::nullopt;
    return name == u"entry" ? r.index : r.index + 1;
}

bool DataTableModel::Editable(int row, int column) const {
    const TableColumn* field = Field(column);
    if (!field || !HasData(row)) return false;
    // The ID names the unit's row; it is changed on the Common page.
    return !(kind_ == TableKind::Units && field->name == "characterId");
}

std::int64_t DataTableModel::Lowest(int column) const {
    const TableColumn* field = Field(column);
    if (!field) return 0;
    const RowKind& kind = facts_[static_cast<std::size_t>(column - fixedColumns_)].kind;
    std::int64_t lowest = CellLowest(*field);
    if (kind.kind == RowKind::Int || kind.kind == RowKind::Converted)
        lowest = std::max<std::int64_t>(lowest, kind.lowest);
    return lowest;
}

std::int64_t DataTableModel::Highest(int column) const {
    const TableColumn* field = Field(column);
    if (!field) return 0;
    const RowKind& kind = facts_[static_cast<std::size_t>(column - fixedColumns_)].kind;
    std::int64_t highest = CellHighest(*field);
    if (kind.kind == RowKind::Int || kind.kind == RowKind::Converted)
        highest = std::min<std::int64_t>(highest, kind.highest);
    return highest;
}

DataTableModel::Parsed DataTableModel::Parse(int column, const QString& text) const {
    Parsed parsed;
    const TableColumn* field = Field(column);
    if (!field) {
        parsed.refused = Tr("This column cannot be edited.");
        return parsed;
    }
    if (field->type == CellType::Text) {
        const std::optional<std::size_t> bytes = Cp949ByteCount(text.toStdString());
        if (!bytes || text.contains(QChar(0))) {
            parsed.refused =
                Tr("%1: the text has a character that CP949 cannot hold.").arg(ColumnName(column));
        } else if (*bytes > field->size - 1) {
            parsed.refused = Tr("%1: the text needs %2 bytes; the field holds %3.")
                                 .arg(ColumnName(column))
                                 .arg(*bytes)
                                 .arg(field->size - 1);
        }
        parsed.text = text;
        return parsed;
    }
    const FieldFacts& facts = facts_[static_cast<std::size_t>(column - fixedColumns_)];
    const QString trimmed = text.trimmed();
    if (facts.kind.kind == RowKind::List || facts.kind.kind == RowKind::Radio) {
        for (int i = 0; i < facts.items.size(); ++i) {
            if (facts.items[i].compare(trimmed, Qt::CaseInsensitive) == 0) {
                parsed.number = facts.kind.first + i;
                return parsed;
            }
        }
    }
    const std::optional<std::int32_t> value = ParseExchangeInt(text);
    const auto beyond = [&](std::int64_t n) {
        return n < CellLowest(*field) || n > CellHighest(*field);
    };
    if (facts.kind.kind == RowKind::Converted && facts.kind.fromText &&
        !(value && beyond(*value))) {
        parsed.number =
            std::clamp(facts.kind.fromText(trimmed), facts.kind.lowest, facts.kind.highest);
        return parsed;
    }
    std::optional<std::int64_t> number = value;
    if (field->type == CellType::UInt32 && !number) {
        bool ok = false;
        const qulonglong u = trimmed.toULongLong(&ok);
        if (ok && u <= 0xFFFFFFFFull) number = static_cast<std::int64_t>(u);
    }
    if (!number) {
        parsed.refused =
            facts.items.isEmpty()
                ? Tr("%1: %2").arg(ColumnName(column), QString::fromUtf8(kIntegerPrompt))
                : Tr("%1: not one of %2 and not an integer.")
                      .arg(ColumnName(column), facts.items.join(QStringLiteral(", ")));
        return parsed;
    }
    if (beyond(*number)) {
        parsed.refused = Tr("%1 holds %2 to %3.")
                             .arg(ColumnName(column))
                             .arg(CellLowest(*field))
                             .arg(CellHighest(*field));
        return parsed;
    }
    parsed.number = std::clamp(*number, Lowest(column), Highest(column));
    return parsed;
}

void DataTableModel::Store(int row, int column, const Parsed& value) {
    const TableColumn* field = Field(column);
    void* record = Record(rows_[static_cast<std::size_t>(row)]);
    if (!field || !record || !value.refused.isEmpty()) return;
    if (field->type == CellType::Text) {
        SetFieldFromUtf8(CellAddress(record, *field), field->size, value.text.toStdString());
    } else {
        SetCellNumber(record, *field, value.number);
    }
}

bool DataTableModel::Marked(int row, int column) const {
    const TableColumn* field = Field(column);
    if (!field) return false;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    const void* record = Record(r);
    const void* base = Base(r);
    return record && base &&
           std::memcmp(static_cast<const char*>(record) + field->offset,
                       static_cast<const char*>(base) + field->offset, field->size) != 0;
}

QString DataTableModel::CellName(int row, int column) const {
    const Row& r = rows_[static_cast<std::size_t>(row)];
    QString place;
    switch (kind_) {
        case TableKind::Units:
            place = QString::fromUtf8(UnitFileTable[r.unit]);
            break;
        case TableKind::Grades:
            place =
                Tr("%1 grade %2").arg(QString::fromUtf8(UnitFileTable[r.unit])).arg(r.index + 1);
            break;
        case TableKind::Levels:
            place =
                Tr("%1 level %2").arg(QString::fromUtf8(UnitFileTable[r.unit])).arg(r.index + 1);
            break;
        case TableKind::Buttons:
            place = Tr("button %1").arg(r.index + 1);
            break;
        default:
            place = CellText(row, 1);
            break;
    }
    return QStringLiteral("%1 (%2)").arg(ColumnName(column), place);
}

int DataTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DataTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : fixedColumns_ + static_cast<int>(fields_.size());
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row(), column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return CellText(row, column);
        case NumberRole:
            if (const auto number = CellNumber(row, column)) return QVariant::fromValue(*number);
            return {};
        case Qt::TextAlignmentRole:
            if (Numeric(column) && CellNumber(row, column) &&
                CellText(row, column) == QString::number(*CellNumber(row, column))) {
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            }
            return {};
        case Qt::ForegroundRole:
            if (!HasData(row)) return QBrush(QColor(Qt::gray));
            return {};
        case Qt::BackgroundRole:
            if (Marked(row, column)) return QBrush(QColor(255, 200, 120));
            return {};
        case Qt::FontRole:
            if (Marked(row, column)) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        case Qt::ToolTipRole: {
            if (!Marked(row, column)) return {};
            const Row& r = rows_[static_cast<std::size_t>(row)];
            return Tr("Base value: %1").arg(FieldText(Base(r), column));
        }
        default:
            return {};
    }
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    }
    if (role == Qt::DisplayRole) return ColumnName(section);
    if (role == Qt::ToolTipRole) {
        if (Field(section)) {
            const FieldFacts& facts = facts_[static_cast<std::size_t>(section - fixedColumns_)];
            if (facts.known) return facts.label;
        }
        return {};
    }
    return {};
}

Qt::ItemFlags DataTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable;
    if (HasData(index.row()) || index.column() < keyColumns_) flags |= Qt::ItemIsEnabled;
    if (Editable(index.row(), index.column())) flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !Editable(index.row(), index.column()))
        return false;
    const int row = index.row(), column = index.column();
    const QString text = value.toString();
    if (text == CellText(row, column)) return false;
    const Parsed parsed = Parse(column, text);
    if (!parsed.refused.isEmpty()) {
        emit Refused(parsed.refused);
        return false;
    }
    const std::int32_t unit = UnitOf(row);
    if (host_) host_->BeginTableEdit(CellName(row, column), {unit});
    Store(row, column, parsed);
    if (host_) {
        host_->EndTableEdit();
    } else {
        Refresh();
    }
    return true;
}

}  // namespace vud
