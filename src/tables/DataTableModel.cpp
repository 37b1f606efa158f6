/*
 * Answers Qt's model calls by reading and writing records through the table engine, converting
 * between the engine's UTF-8 strings and QString on the way. A typed edit goes through setData,
 * which asks Editable, lets Parse check the text, and calls Store between the host's
 * BeginTableEdit and EndTableEdit. Changed cells are found by comparing a record's bytes with its
 * base record, and the background, bold font and tool tip all hang on that one test. The engine
 * holds its own list of rows, so Refresh has to run after the data changes, before row numbers are
 * used again.
 */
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
#include "tables/TableEditHost.h"

namespace vud {

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("DataTableModel", text);
}

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// A field of a record as a cell shows it.
std::string FieldValueOf(const FieldInfo& field, const void* record) {
    // Works from a record pointer instead of a row number, so it can also format a base record,
    // which no row of the table refers to.
    const TableColumn& column = *field.column;
    if (field.kind == FieldKind::Text)
        return FieldToUtf8(static_cast<const char*>(record) + column.offset, column.size);
    return FieldValueText(field, vud::CellNumber(record, column));
}

}  // namespace

// Members are initialised in the order the class declares them, so source_ exists before table_
// takes it; keep that order.
DataTableModel::DataTableModel(TableKind kind, EditorCore& core, TableEditHost* host,
                               QObject* parent)
    : QAbstractTableModel(parent), core_(core), host_(host), source_(core), table_(kind, source_) {}

void DataTableModel::Refresh() {
    if (table_.RowsDiffer()) {
        // The engine may rebuild its rows only between these two calls, because views drop their
        // indexes and selection on a reset. That is also why the reset is kept for rows that
        // really differ.
        beginResetModel();
        table_.Refresh();
        endResetModel();
        return;
    }
    // The same rows: only the cells are shown again.
    if (table_.RowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QString DataTableModel::ColumnName(int column) const {
    return FromUtf8(table_.ColumnName(column));
}

QString DataTableModel::CellText(int row, int column) const {
    return FromUtf8(table_.CellText(row, column));
}

QString DataTableModel::CellForm(int row, int column) const {
    return FromUtf8(table_.CellForm(row, column));
}

bool DataTableModel::Editable(int row, int column) const {
    const FieldInfo* field = Field(column);
    // The ID names the unit's row; it is changed on the Common page.
    return field && !field->identity && HasData(row);
}

// A fixed column has no field and gives 0 here and in Highest, so a range of 0 to 0 may simply
// mean that there is nothing to edit.
std::int64_t DataTableModel::Lowest(int column) const {
    const FieldInfo* field = Field(column);
    return field ? field->lowest : 0;
}

std::int64_t DataTableModel::Highest(int column) const {
    const FieldInfo* field = Field(column);
    return field ? field->highest : 0;
}

// Checks a text without storing it. Only the value member reaches Store; number, text and refused
// are there for the caller, so changing them afterwards does not alter what is written. The row is
// -1 when the caller has no particular row in mind.
DataTableModel::Parsed DataTableModel::Parse(int row, int column, const QString& text,
                                             bool escaped) const {
    Parsed parsed;
    if (!Field(column)) {
        parsed.refused = Tr("This column cannot be edited.");
        return parsed;
    }
    parsed.value = table_.Parse(row, column, text.toStdString(), escaped);
    parsed.number = parsed.value.number;
    parsed.text = text;
    parsed.refused = FromUtf8(parsed.value.refused);
    return parsed;
}

// Goes through decimal text, 250 becoming "250", so that numbers meet the same checks as typed
// input.
DataTableModel::Parsed DataTableModel::Number(int row, int column, std::int64_t value) const {
    return Parse(row, column, QString::number(value), false);
}

// Emits no signal, so views learn of the new value only through a later Refresh.
void DataTableModel::Store(int row, int column, const Parsed& value) {
    table_.Store(row, column, value.value);
}

// Finds the base counterpart of a row's record by the row's own unit and index. The casts only
// satisfy TableSource, which returns non-const pointers; the result leaves as const and must never
// be written through.
const void* DataTableModel::Base(int row) const {
    const TableRow& r = table_.Row(row);
    struct RunBases final : TableSource {
        const EditorCore& core;
        explicit RunBases(const EditorCore& c) : core(c) {}
        CharacterRecord* Unit(std::int32_t unit) const override {
            return const_cast<CharacterRecord*>(core.UnitRunBaseOf(unit));
        }
        MenuTable* Menu() const override { return const_cast<MenuTable*>(core.MenuRunBase()); }
        MuaTable* Mua() const override { return const_cast<MuaTable*>(core.MuaRunBase()); }
    };
    const RunBases bases(core_);
    switch (kind()) {
        case TableKind::Units:
            return bases.Unit(r.unit);
        // Column offsets count from the start of the row's own kind of record, so a grade row with
        // index 2 needs the address of grades[2], not that of the unit.
        case TableKind::Grades: {
            const CharacterRecord* unit = bases.Unit(r.unit);
            return unit ? &unit->grades[r.index] : nullptr;
        }
        case TableKind::Levels: {
            const CharacterRecord* unit = bases.Unit(r.unit);
            return unit ? &unit->levels[r.index] : nullptr;
        }
        case TableKind::Buttons:
            return bases.Menu() ? &bases.Menu()->buttons[r.index] : nullptr;
        case TableKind::Magic:
            return bases.Mua() ? &bases.Mua()->magicEntries[r.index] : nullptr;
        case TableKind::Upgrades:
            return bases.Mua() ? &bases.Mua()->upgradeEntries[r.index] : nullptr;
        case TableKind::Abilities:
            return bases.Mua() ? &bases.Mua()->abilityEntries[r.index] : nullptr;
        case TableKind::ObjectTypes:
            return bases.Mua() ? &bases.Mua()->objectTypeRecords[r.index] : nullptr;
    }
    return nullptr;
}

// Compares the field's full width in bytes, so in a text the bytes behind a terminator count too.
// No flag is kept: putting the old bytes back removes the mark. Without a record or a base the
// cell is unmarked.
bool DataTableModel::Marked(int row, int column) const {
    const FieldInfo* field = Field(column);
    if (!field) return false;
    const void* record = table_.Record(row);
    const void* base = Base(row);
    const TableColumn& c = *field->column;
    return record && base &&
           std::memcmp(static_cast<const char*>(record) + c.offset,
                       static_cast<const char*>(base) + c.offset, c.size) != 0;
}

QString DataTableModel::CellName(int row, int column) const {
    const FieldInfo* field = Field(column);
    const QString what = field ? FromUtf8(field->Title()) : ColumnName(column);
    // Both arguments go in with one call, so a "%2" inside a title is not taken for a placeholder.
    return QStringLiteral("%1 (%2)").arg(what, FromUtf8(table_.RowName(row)));
}

int DataTableModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children in a flat table, so Qt's convention asks for 0 under a valid parent.
    return parent.isValid() ? 0 : table_.RowCount();
}

int DataTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.ColumnCount();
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
            // Aligns right only when the cell shows the bare number: a stored 7 shown as "7"
            // qualifies, while a 7 shown as a name keeps the default alignment.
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
            // Marked has already found both the field and the base to be non-null, so they are
            // used here without another test.
            return Tr("Base value: %1").arg(FromUtf8(FieldValueOf(*Field(column), Base(row))));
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
        if (const FieldInfo* field = Field(section)) return FromUtf8(field->label);
        return {};
    }
    return {};
}

Qt::ItemFlags DataTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable;
    // In a row without data the key columns stay enabled, while its other cells are disabled.
    if (HasData(index.row()) || index.column() < KeyColumns()) flags |= Qt::ItemIsEnabled;
    if (Editable(index.row(), index.column())) flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !Editable(index.row(), index.column()))
        return false;
    const int row = index.row(), column = index.column();
    const QString text = value.toString();
    // Leaving the editor with the text unchanged ends here, before a history step is begun.
    if (text == CellText(row, column)) return false;
    const Parsed parsed = Parse(row, column, text, false);
    // A refusal is reported before BeginTableEdit, so no step is left open and the record stays as
    // it was.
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
        // With no host to end a step, the model announces the change itself.
        Refresh();
    }
    return true;
}

}  // namespace vud
