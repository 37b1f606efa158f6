#pragma once
// One table of the data as a Qt model over the table engine: a row per unit, grade in use, level
// in use, button in use or entry of a magic file table; first the columns that say which record a
// row is (never edited), then, for grades and levels, their unit's nation and Korean name (read
// only), then a column per field of the record. Cells are read from and written to the editor's
// data in place: the current unit's record or a unit held for the tables, the button table, the
// magic tables. Fields show and take what the field schema says (list names, hot key letters,
// the limits); a cell that differs from what its file held when this run first read it is marked.

#include <cstdint>
#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

#include "core/TableEngine.h"

namespace vud {

class EditorCore;
class TableEditHost;

class DataTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    // A number cell's value, for sorting and filtering (qint64); absent for texts.
    static constexpr int NumberRole = Qt::UserRole + 1;

    // Without a host, edits are made without a step of the history.
    DataTableModel(TableKind kind, EditorCore& core, TableEditHost* host,
                   QObject* parent = nullptr);

    TableKind kind() const { return table_.kind(); }
    const Table& table() const { return table_; }
    // The data changed: rows are built again (a reset only when they differ) and every cell is
    // shown again.
    void Refresh();

    // Columns that say which record a row is: they stay at the left and are never edited.
    int KeyColumns() const { return table_.KeyCount(); }
    // Columns before the fields (the keys and the unit's facts).
    int FixedColumns() const { return table_.FixedCount(); }
    // The field of a column; null for the fixed columns.
    const FieldInfo* Field(int column) const { return table_.Field(column); }
    bool Numeric(int column) const { return table_.Numeric(column); }
    QString ColumnName(int column) const;

    // The unit a row belongs to; -1 for the button and magic file tables.
    std::int32_t UnitOf(int row) const { return table_.Row(row).unit; }
    // Whether the row has data (a unit without a file has none).
    bool HasData(int row) const { return table_.HasData(row); }
    QString CellText(int row, int column) const;
    // The cell as tab-separated text holds it (texts with their escapes).
    QString CellForm(int row, int column) const;
    std::optional<std::int64_t> CellNumber(int row, int column) const {
        return table_.CellNumber(row, column);
    }
    bool Editable(int row, int column) const;
    // What a cell would store for a text (typed into the cell, or as tab-separated text holds
    // it: escaped), with the field's limits; the reason when refused.
    struct Parsed {
        std::int64_t number = 0;
        QString text;
        QString refused;  // empty when taken
        Table::Value value;
    };
    Parsed Parse(int column, const QString& text, bool escaped = false) const {
        return Parse(-1, column, text, escaped);
    }
    Parsed Parse(int row, int column, const QString& text, bool escaped) const;
    // A number for a number cell, as Parse would take it (limits checked).
    Parsed Number(int row, int column, std::int64_t value) const;
    // Stores a parsed value (no history step of its own).
    void Store(int row, int column, const Parsed& value);
    // The lowest and highest number a column takes.
    std::int64_t Lowest(int column) const;
    std::int64_t Highest(int column) const;
    bool Marked(int row, int column) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // How a step names a cell: "hitPoint (H_Archer.vud grade 1)".
    QString CellName(int row, int column) const;

signals:
    // A cell the user typed into refused the value; the reason.
    void Refused(const QString& reason);

private:
    // The record's base: what its file held when this run first read it; null for none.
    const void* Base(int row) const;

    EditorCore& core_;
    TableEditHost* host_;
    EditorTables source_;
    Table table_;
};

}  // namespace vud
