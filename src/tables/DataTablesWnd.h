#pragma once
// The data tables window: a sheet per table (Units, Grades, Levels, Buttons, Magic, Upgrades,
// Abilities, Object Types), each a filter line over a sortable, editable grid whose identifying
// columns stay at the left. Several cells can be changed at once by a value or an expression of
// x, copied as tab-separated text and pasted from a spreadsheet; every change is one step of the
// editor's history. The window holds no data of its own: closing it loses nothing.

#include <memory>
#include <vector>

#include <QDialog>
#include <QSortFilterProxyModel>
#include <QWidget>

#include "core/TableQuery.h"
#include "tables/DataTableModel.h"

class QLabel;
class QLineEdit;
class QStatusBar;
class QTabWidget;
class QTableView;

namespace vud {

class TableEditHost;

// Sorts numbers as numbers and keeps the rows a filter lets through.
class DataTableProxy final : public QSortFilterProxyModel {
public:
    explicit DataTableProxy(DataTableModel& model, QObject* parent = nullptr);
    // The filter line's text; the reason (and the term) when it cannot be read, and then the
    // filter in use stays.
    FilterParse SetFilterText(const QString& text);
    DataTableModel& model() const { return model_; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    DataTableModel& model_;
    RowFilter filter_;
    std::vector<FilterColumn> columns_;
};

// One sheet: the filter line and the grid.
class DataTableSheet final : public QWidget {
    Q_OBJECT

public:
    DataTableSheet(TableKind kind, EditorCore& core, TableEditHost* host, QWidget* parent);
    ~DataTableSheet() override;

    DataTableModel& model() const { return *model_; }
    TableEditHost* host() const { return host_; }
    DataTableProxy& proxy() const { return *proxy_; }
    QTableView* view() const { return view_; }
    QTableView* keysView() const { return keys_; }
    QLineEdit* filterEdit() const { return filter_; }
    QLabel* filterError() const { return filterError_; }

    // The grid's header click: ascending, descending, then file order again.
    void SortByColumn(int column);
    // The selected cells that hold fields, as source rows and columns, row by row.
    std::vector<std::pair<int, int>> SelectedCells() const;
    // Copy: the selection as tab-separated text as `vudcli export` writes it: a header line, the
    // columns that say which record each row is, the chosen columns; or, with values only, the
    // chosen cells alone.
    QString SelectionText(bool valuesOnly = false) const;
    // Paste: tab-separated text as one step. Under a header line that names the key columns,
    // each line goes to the record its keys name, wherever the rows stand; otherwise into the
    // selection or from the current cell right and down. The refused cells and lines, each with
    // its reason.
    QStringList Paste(const QString& text);

    // The columns' order, widths and hidden columns, kept between runs.
    void SaveLayout() const;
    void RestoreLayout();

signals:
    void Status(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnFilterEdited();
    void ShowColumnMenu(const QPoint& at);
    // Visible columns in the order shown, keys first.
    std::vector<int> ShownColumns() const;

    TableEditHost* host_;
    DataTableModel* model_;
    DataTableProxy* proxy_;
    QLineEdit* filter_;
    QLabel* filterError_;
    QTableView* keys_;
    QTableView* view_;
    int sortColumn_ = -1;
    int sortClicks_ = 0;
};

// Change Selection: a value or an expression of x for every selected cell, with a preview.
class ChangeSelectionDlg final : public QDialog {
    Q_OBJECT

public:
    ChangeSelectionDlg(DataTableSheet& sheet, QWidget* parent);
    QLineEdit* expressionEdit() const { return edit_; }
    QLabel* preview() const { return preview_; }
    // Makes the changes, as one step; false when the text cannot be used.
    bool Apply();

private:
    struct Change {
        int row, column;
        DataTableModel::Parsed value;
        bool clamped;
    };
    // The changes the text makes; the reason when it cannot be used.
    std::vector<Change> Changes(QString* reason) const;
    void UpdatePreview();

    DataTableSheet& sheet_;
    QLineEdit* edit_;
    QLabel* preview_;
};

class DataTablesWnd final : public QWidget {
    Q_OBJECT

public:
    // Without a host, edits make no history steps (benchmarks).
    DataTablesWnd(EditorCore& core, TableEditHost* host, QWidget* parent = nullptr);
    ~DataTablesWnd() override;

    QTabWidget* tabs() const { return tabs_; }
    DataTableSheet* sheet(int index) const { return sheets_[static_cast<std::size_t>(index)]; }
    DataTableSheet* currentSheet() const;
    QStatusBar* statusBar() const { return status_; }

    // The data changed (an edit anywhere, an undo, a unit switch): every sheet shows it again.
    void Refresh();
    // Change Selection (Ctrl+E) on the current sheet.
    void ChangeSelection();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    TableEditHost* host_;
    QTabWidget* tabs_;
    QStatusBar* status_;
    std::vector<DataTableSheet*> sheets_;
};

}  // namespace vud
