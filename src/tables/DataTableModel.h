#pragma once
// One table of the data as a Qt model: a row per unit, grade in use, level in use, button in use
// or entry of a magic file table; first the columns that say which record a row is (never
// edited), then, for grades and levels, their unit's nation and Korean name (read only), then a
// column per field of the record. Cells are read from and written to the editor's data in place:
// the current unit's record or a unit held for the tables, the button table, the magic tables.
// Fields show as their page shows them (list names, hot key letters) and take what their page box
// takes; a cell that differs from what its file held when this run first read it is marked.

#include <cstdint>
#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

#include "data/TableColumns.h"
#include "pages/DataExchange.h"

namespace vud {

class CPage;
class EditorCore;
class TableEditHost;

// How a field's page shows it.
struct FieldFacts {
    bool known = false;
    QString label;      // "Hit Point:"
    RowKind kind;       // Int (with its limits), List, Radio, Converted, ...
    QStringList items;  // a list's positions, a radio group's buttons
};

// The facts of every field of every table, from the pages' field rows.
std::vector<std::vector<FieldFacts>> CollectFieldFacts(EditorCore& core,
                                                       const std::vector<CPage*>& pages);

class DataTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    // A number cell's value, for sorting and filtering (qint64); absent for texts.
    static constexpr int NumberRole = Qt::UserRole + 1;

    // Without a host, edits are made without a step of the history.
    DataTableModel(TableKind kind, EditorCore& core, TableEditHost* host,
                   QObject* parent = nullptr);

    TableKind kind() const { return kind_; }
    // The fields' facts, by table (CollectFieldFacts).
    void SetFacts(const std::vector<std::vector<FieldFacts>>& facts);
    // The data changed: rows are built again (a reset only when they differ) and every cell is
    // shown again.
    void Refresh();

    // Columns that say which record a row is: they stay at the left and are never edited.
    int KeyColumns() const { return keyColumns_; }
    // Columns before the fields (the keys and the unit's facts).
    int FixedColumns() const { return fixedColumns_; }
    // The field of a column; null for the fixed columns.
    const TableColumn* Field(int column) const;
    bool Numeric(int column) const;
    QString ColumnName(int column) const;

    // The unit a row belongs to; -1 for the button and magic file tables.
    std::int32_t UnitOf(int row) const;
    // Whether the row has data (a unit without a file has none).
    bool HasData(int row) const;
    QString CellText(int row, int column) const;
    std::optional<std::int64_t> CellNumber(int row, int column) const;
    bool Editable(int row, int column) const;
    // What a cell would store for a text, as its page box takes it; the reason when refused.
    struct Parsed {
        std::int64_t number = 0;
        QString text;
        QString refused;  // empty when taken
    };
    Parsed Parse(int column, const QString& text) const;
    // Stores a parsed value (no history step of its own).
    void Store(int row, int column, const Parsed& value);
    // The lowest and highest number a column stores.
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
    struct Row {
        std::int32_t unit;
        int index;  // grade, level, button, entry; 0 for units
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> BuildRows() const;
    // The record a row's fields are in, and its base; null when there is none.
    const void* Record(const Row& row) const;
    void* Record(const Row& row);
    const void* Base(const Row& row) const;
    QString FieldText(const void* record, int column) const;
    QString KeyText(const Row& row, int column) const;

    TableKind kind_;
    EditorCore& core_;
    TableEditHost* host_;
    const std::vector<TableColumn>& fields_;
    std::vector<FieldFacts> facts_;
    QStringList nationNames_;
    std::vector<Row> rows_;
    int keyColumns_ = 0;
    int fixedColumns_ = 0;
};

}  // namespace vud
