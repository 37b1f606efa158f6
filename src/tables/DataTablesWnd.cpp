/*
 * Presents each data table as a filtered, sortable sheet and turns copy, paste and bulk changes
 * into edits of its model. A sheet stacks two table views over one proxy: both share the selection
 * and the vertical scroll position, and one shows the key columns while the other shows the rest.
 * Positions taken from the views are proxy positions and are mapped to source rows before the
 * model reads or writes them. Paste and the change dialog work alike: first they check every value
 * and gather what really changes, then they store it between the host's BeginTableEdit and
 * EndTableEdit, or refresh the model themselves when there is no host.
 */
#include "tables/DataTablesWnd.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <set>

#include "core/TabText.h"
#include "prompts/UserPrompts.h"
#include "tables/TableEditHost.h"

namespace vud {

namespace {

// Looks all strings here up under the one context "DataTablesWnd", also those of the sheet and the
// dialog, so translations must be filed under that name. A count in `n` fills %n; -1 means no
// count.
QString Tr(const char* text, const char* disambiguation = nullptr, int n = -1) {
    return QCoreApplication::translate("DataTablesWnd", text, disambiguation, n);
}

// A source row as the filter reads it.
class ModelRow final : public FilterRow {
public:
    // Holds a reference to the model and copies nothing, so it must not outlive it;
    // filterAcceptsRow makes one per test and drops it at once.
    ModelRow(const DataTableModel& model, int row) : model_(model), row_(row) {}
    std::string_view Text(int column) const override {
        // The returned view points into `text_`, which the next call overwrites. A caller has to
        // finish with one column's text before asking for another.
        text_ = model_.CellText(row_, column).toStdString();
        return text_;
    }
    std::int64_t Number(int column) const override {
        // A cell without a number reads as 0, so a filter cannot tell it from a stored zero.
        return model_.CellNumber(row_, column).value_or(0);
    }

private:
    const DataTableModel& model_;
    int row_;
    mutable std::string text_;
};

// The units a set of source rows belongs to.
std::vector<std::int32_t> UnitsOf(const DataTableModel& model,
                                  const std::vector<std::pair<int, int>>& cells) {
    // The set names each unit once and in ascending order: cells in rows of units 7, 3 and 7 give
    // {3, 7}. Rows with a negative unit add nothing.
    std::set<std::int32_t> units;
    for (const auto& [row, column] : cells) {
        if (model.UnitOf(row) >= 0) units.insert(model.UnitOf(row));
    }
    return {units.begin(), units.end()};
}

// Text from a spreadsheet, read as vudcli import reads a file: rows of cells, a cell in double
// quotes read without them (doubled quotes as one; tabs and line breaks inside). A last empty
// line does not count. Reading stops at a row the codec refuses; its reason goes to `error`.
std::vector<QStringList> SplitCells(const QString& text, QString* error) {
    const std::string utf8 = text.toStdString();
    TabTextReader reader(utf8);
    std::vector<QStringList> rows;
    TabRecord record;
    while (reader.Next(record)) {
        QStringList row;
        for (const std::string& cell : record.cells) row << QString::fromStdString(cell);
        rows.push_back(row);
    }
    // The rows read before the refused one are still returned, so a caller gets both an error and
    // usable rows and has to handle both.
    if (reader.Error()) {
        *error = Tr("line %1: %2")
                     .arg(reader.Error()->line)
                     .arg(QString::fromStdString(reader.Error()->message));
    }
    return rows;
}

// Cells as one line of tab-separated text; `text` tells the cells of text fields, which are
// quoted as well where a spreadsheet would take them for something else.
QString Joined(const QStringList& cells, const std::vector<bool>& text = {}) {
    std::vector<std::string> line;
    std::vector<TabCellKind> kinds;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        line.push_back(cells[i].toStdString());
        const auto at = static_cast<std::size_t>(i);
        // Cells beyond the end of `text` count as plain, which is why a header line can be joined
        // without passing it.
        kinds.push_back(at < text.size() && text[at] ? TabCellKind::Text : TabCellKind::Plain);
    }
    return QString::fromStdString(TabLine(line, kinds));
}

}  // namespace

DataTableProxy::DataTableProxy(DataTableModel& model, QObject* parent)
    : QSortFilterProxyModel(parent), model_(model) {
    setSourceModel(&model);
    setSortRole(DataTableModel::NumberRole);
    // Rows stay where they are while their cells are edited; a header click sorts again.
    setDynamicSortFilter(false);
    // Built in the model's column order, so position i here is model column i. Names and kinds are
    // read once, at construction.
    for (int c = 0; c < model.columnCount(); ++c)
        columns_.push_back({model.ColumnName(c).toStdString(), model.Numeric(c)});
}

FilterParse DataTableProxy::SetFilterText(const QString& text) {
    const std::string utf8 = text.toStdString();
    FilterParse parse = ParseFilter(utf8, columns_);
    if (parse.filter) {
        // Copied and not moved out: the caller still tests `parse.filter` to tell success from
        // failure.
        filter_ = *parse.filter;
        invalidateFilter();
    }
    return parse;
}

bool DataTableProxy::filterAcceptsRow(int sourceRow, const QModelIndex& /*sourceParent*/) const {
    // The empty test comes first so that an unfiltered table is accepted without reading a cell.
    return filter_.Empty() || filter_.Matches(ModelRow(model_, sourceRow));
}

bool DataTableProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // Both indexes already belong to the source model, so no mapping is needed. Two numbers
    // compare by value: 90 comes before 100, which text order would reverse.
    const auto a = model_.CellNumber(left.row(), left.column());
    const auto b = model_.CellNumber(right.row(), right.column());
    if (a && b) return *a < *b;
    if (a || b) return b.has_value();  // rows without a value after those with one
    return QString::localeAwareCompare(model_.CellText(left.row(), left.column()),
                                       model_.CellText(right.row(), right.column())) < 0;
}

DataTableSheet::DataTableSheet(TableKind kind, EditorCore& core, TableEditHost* host,
                               QWidget* parent)
    : QWidget(parent),
      host_(host),
      model_(new DataTableModel(kind, core, host, this)),
      proxy_(new DataTableProxy(*model_, this)),
      filter_(new QLineEdit(this)),
      filterError_(new QLabel(this)),
      keys_(new QTableView(this)),
      view_(new QTableView(this)) {
    // The name becomes part of the settings key in SaveLayout and RestoreLayout, so a renamed
    // table starts again with the default layout.
    setObjectName(QString::fromLatin1(TableName(kind)));
    filter_->setPlaceholderText(
        Tr("Filter: text, or column op value (hitPoint>500 nation=Devil "
           "castGold 100..200)"));
    filter_->setClearButtonEnabled(true);
    filterError_->setStyleSheet(QStringLiteral("color: #c00000"));
    filterError_->hide();
    connect(filter_, &QLineEdit::textChanged, this, &DataTableSheet::OnFilterEdited);

    for (QTableView* v : {keys_, view_}) {
        // One proxy behind both views means that a sort or filter moves their rows together.
        v->setModel(proxy_);
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        v->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
        // Equal row heights in both views keep the key cells level with the rest of their row.
        v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 6);
        v->horizontalHeader()->setSectionsClickable(true);
        v->horizontalHeader()->setSortIndicatorShown(true);
        v->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        // The bar is on in both views even when not needed. If just one view had it, their
        // viewports would differ in height and their last rows would not line up.
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Key presses reach eventFilter before the table handles them.
        v->installEventFilter(this);
        connect(v->horizontalHeader(), &QHeaderView::sectionClicked, this,
                &DataTableSheet::SortByColumn);
    }
    // Has to follow setModel, which gives a view a fresh selection model. With one shared
    // selection, code that asks `view_` also sees what was clicked in `keys_`.
    keys_->setSelectionModel(view_->selectionModel());
    keys_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Clicking a key cell leaves the keyboard with `view_`.
    keys_->setFocusPolicy(Qt::NoFocus);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setSectionsMovable(true);
    view_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            &DataTableSheet::ShowColumnMenu);
    // The two links feed each other but do not loop: a scroll bar set to the value it already has
    // emits nothing.
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, keys_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(keys_->verticalScrollBar(), &QScrollBar::valueChanged, view_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(model_, &DataTableModel::Refused, this, &DataTableSheet::Status);
    // Gives the key columns to `keys_` and hides them in `view_`. The other columns of `view_` are
    // not touched, so a model reset keeps the user's choice of hidden columns.
    const auto splitColumns = [this] {
        for (int c = 0; c < model_->columnCount(); ++c) {
            const bool key = c < model_->KeyColumns();
            keys_->setColumnHidden(c, !key);
            if (key) view_->setColumnHidden(c, true);
        }
        keys_->resizeColumnsToContents();
        // The view is made exactly as wide as its content: a row header of 30, a frame of 1 and
        // key columns of 60 and 90 give 30 + 2 + 150 = 182.
        int width = keys_->verticalHeader()->sizeHint().width() + 2 * keys_->frameWidth();
        for (int c = 0; c < model_->KeyColumns(); ++c) width += keys_->columnWidth(c);
        keys_->setFixedWidth(width);
    };
    // Runs again after each model reset, since the new content may need other key widths; the
    // direct call below covers the first display.
    connect(model_, &QAbstractItemModel::modelReset, this, splitColumns);
    splitColumns();

    auto* filterLine = new QHBoxLayout;
    filterLine->addWidget(filter_, 1);
    filterLine->addWidget(filterError_);
    auto* grid = new QHBoxLayout;
    grid->setSpacing(0);
    grid->addWidget(keys_);
    grid->addWidget(view_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(filterLine);
    layout->addLayout(grid, 1);
}

DataTableSheet::~DataTableSheet() = default;

void DataTableSheet::OnFilterEdited() {
    // Runs at every change of the text, so a half-typed term shows as an error until it can be
    // read.
    const FilterParse parse = proxy_->SetFilterText(filter_->text());
    if (parse.filter) {
        filter_->setStyleSheet({});
        filterError_->hide();
        filterError_->clear();
        return;
    }
    // The last good filter stays in use.
    filter_->setStyleSheet(QStringLiteral("color: #c00000"));
    filterError_->setText(QStringLiteral("%1: %2").arg(QString::fromStdString(parse.badTerm),
                                                       QString::fromStdString(parse.reason)));
    filterError_->show();
}

void DataTableSheet::SortByColumn(int column) {
    // Clicks on column 4 count 1 (ascending), 2 (descending), 3 (file order). The third also
    // forgets the column, so a fourth click counts as 1 again, as does a click on another column.
    sortClicks_ = column == sortColumn_ ? sortClicks_ + 1 : 1;
    sortColumn_ = column;
    if (sortClicks_ >= 3) {
        sortColumn_ = -1;
        sortClicks_ = 0;
        proxy_->sort(-1);
        // Sorting by no column keeps the order it left: the file order comes back from the model.
        proxy_->invalidate();
    } else {
        proxy_->sort(column, sortClicks_ == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    // The click reached the header of one view only, so both arrows are set here. Column -1 shows
    // no arrow.
    for (QTableView* v : {keys_, view_}) {
        v->horizontalHeader()->setSortIndicator(
            sortColumn_, sortClicks_ == 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

std::vector<int> DataTableSheet::ShownColumns() const {
    std::vector<int> columns;
    // The keys are hidden in `view_`, so the walk over its header would miss them; they are put in
    // front here.
    for (int c = 0; c < model_->KeyColumns(); ++c) columns.push_back(c);
    const QHeaderView* header = view_->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // Walks screen positions and turns each into a model column, so dragged columns come in
        // the order seen. With keys 0 and 1, column 5 dragged before 2 and column 3 hidden, the
        // result starts 0, 1, 5, 2, 4.
        const int c = header->logicalIndex(visual);
        if (c >= model_->KeyColumns() && !header->isSectionHidden(c)) columns.push_back(c);
    }
    return columns;
}

std::vector<std::pair<int, int>> DataTableSheet::SelectedCells() const {
    std::vector<std::pair<int, int>> cells;
    QModelIndexList selected = view_->selectionModel()->selectedIndexes();
    // A selection lists its cells in no set order. Sorting before the mapping gives rows from top
    // to bottom as shown; columns go by model number and not by their dragged place.
    std::sort(selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    for (const QModelIndex& index : selected) {
        // Selecting a whole row also takes in its hidden columns. They are dropped so that a bulk
        // change does not touch cells the user cannot see; the key columns go the same way, being
        // hidden in this view.
        if (view_->isColumnHidden(index.column())) continue;
        const QModelIndex source = proxy_->mapToSource(index);
        // Columns without a field hold nothing to store and are left out.
        if (model_->Field(source.column())) cells.emplace_back(source.row(), source.column());
    }
    return cells;
}

QString DataTableSheet::SelectionText(bool valuesOnly) const {
    const QItemSelectionModel* selection = view_->selectionModel();
    // Proxy rows, each once and from top to bottom, whatever the order of selection.
    std::set<int> rows;
    for (const QModelIndex& index : selection->selectedIndexes()) rows.insert(index.row());
    // With nothing selected, the row of the current cell stands in, so Copy works on a single
    // focused cell.
    if (rows.empty() && view_->currentIndex().isValid()) rows.insert(view_->currentIndex().row());
    if (rows.empty()) return {};
    const std::vector<int> shown = ShownColumns();
    // The current cell counts as chosen even when it is not part of the selection.
    const auto chosen = [&](int row, int c) {
        const QModelIndex index = proxy_->index(row, c);
        return selection->isSelected(index) || index == view_->currentIndex();
    };
    // True when each shown column other than the keys is selected in every row involved. Keys are
    // not asked for, so selecting all the value cells is enough.
    const bool wholeRows = std::all_of(rows.begin(), rows.end(), [&](int row) {
        return std::all_of(shown.begin(), shown.end(), [&](int c) {
            return c < model_->KeyColumns() || selection->isSelected(proxy_->index(row, c));
        });
    });
    std::vector<int> columns;
    for (int c : shown) {
        const bool key = c < model_->KeyColumns();
        if (valuesOnly && key) continue;
        // A column is taken as soon as one row has a chosen cell in it; the keys come along unless
        // only values are wanted.
        if (wholeRows || (key && !valuesOnly) ||
            std::any_of(rows.begin(), rows.end(), [&](int row) { return chosen(row, c); })) {
            columns.push_back(c);
        }
    }
    // With the keys, a cell of a field that is not chosen would be taken for a value: the
    // columns are whole.
    QStringList lines;
    if (!valuesOnly) {
        QStringList header;
        for (int c : columns) header << model_->ColumnName(c);
        lines << Joined(header);
    }
    for (int row : rows) {
        QStringList cells;
        std::vector<bool> quote;
        // Only the row is needed, so any column would do for the mapping.
        const int source = proxy_->mapToSource(proxy_->index(row, 0)).row();
        for (int c : columns) {
            // With hitPoint chosen in one row and castGold in the next, the values-only text has
            // both columns and leaves the two cells not chosen empty, which keeps the others in
            // place.
            const bool shownCell = !valuesOnly || wholeRows || chosen(row, c);
            // Uses the same form that Paste compares with, so a copied cell pasted back unchanged
            // is recognised and makes no edit.
            cells << (shownCell ? model_->CellForm(source, c) : QString());
            const FieldInfo* field = model_->Field(c);
            quote.push_back(field && field->kind == FieldKind::Text);
        }
        lines << Joined(cells, quote);
    }
    return lines.join(u'\n') + u'\n';
}

QStringList DataTableSheet::Paste(const QString& text) {
    QString unreadable;
    std::vector<QStringList> cells = SplitCells(text, &unreadable);
    QStringList refused;
    // An unreadable row does not stop the paste: its reason heads the list, and the rows before it
    // are still pasted.
    if (!unreadable.isEmpty()) refused << unreadable;
    if (cells.empty()) return refused;
    const Table& table = model_->table();
    const std::vector<int> shown = ShownColumns();
    std::vector<std::pair<int, int>> sourceCells;  // source row and column of every value
    std::vector<DataTableModel::Parsed> parsed;
    // Takes one pasted value for a source cell, or says why not.
    const auto take = [&](int row, int column, const QString& value) {
        // A column without a field is passed over without being reported.
        if (!model_->Field(column)) return;
        if (!model_->Editable(row, column)) {
            // A cell that cannot be edited is reported only if the pasted value differs. Rows
            // copied whole can thus come back with such cells in them.
            if (value != model_->CellForm(row, column))
                refused << QStringLiteral("%1: %2").arg(model_->CellName(row, column),
                                                        Tr("cannot be edited here"));
            return;
        }
        // Unchanged cells are left out, so the count in the status and in the history step covers
        // real changes only.
        if (value == model_->CellForm(row, column)) return;
        // Pasted values are in the escaped form that CellForm writes; text typed in the change
        // dialog is parsed with false instead.
        DataTableModel::Parsed v = model_->Parse(row, column, value, /*escaped=*/true);
        if (!v.refused.isEmpty()) {
            refused << QStringLiteral("%1 \"%2\": %3")
                           .arg(model_->CellName(row, column), value, v.refused);
            return;
        }
        // The two vectors grow together: entry i of one belongs to entry i of the other when they
        // are stored below.
        sourceCells.emplace_back(row, column);
        parsed.push_back(std::move(v));
    };

    // A header line: every cell names a column of the table.
    const QStringList& first = cells.front();
    std::vector<int> named;
    // One name that matches no column makes the whole first line data, to be pasted as values.
    for (const QString& name : first) named.push_back(table.ColumnNamed(name.toStdString()));
    const bool header =
        std::none_of(named.begin(), named.end(), [](int c) { return c < 0; }) && !named.empty();
    std::vector<int> keys;
    if (header) {
        for (int c : named) {
            if (c < model_->KeyColumns()) keys.push_back(c);
        }
    }
    // A header whose keys do not name rows is not an error: it goes to the other branch, where it
    // still decides the columns.
    if (header && table.KeysNameRows(keys)) {
        // Each line to the record its keys name.
        for (std::size_t l = 1; l < cells.size(); ++l) {
            const QStringList& line = cells[l];
            const QString where = Tr("line %1").arg(l + 1);
            // Values find their column by position, so a line of another length is refused whole.
            if (line.size() != first.size()) {
                refused << Tr("%1: %2 cells; the header has %3")
                               .arg(where)
                               .arg(line.size())
                               .arg(first.size());
                continue;
            }
            std::vector<std::pair<int, std::string>> keyTexts;
            for (std::size_t i = 0; i < named.size(); ++i) {
                if (named[i] < model_->KeyColumns())
                    keyTexts.emplace_back(named[i], line[static_cast<int>(i)].toStdString());
            }
            // Searches the table and not the proxy, so a record hidden by the filter is found too.
            // The row is a source row and goes to `take` unmapped.
            const Table::Found found = table.FindRow(keyTexts);
            if (found.row < 0) {
                refused << QStringLiteral("%1: %2").arg(where,
                                                        QString::fromStdString(found.refused));
                continue;
            }
            for (std::size_t i = 0; i < named.size(); ++i) {
                const int c = named[i];
                // Key cells only say which record is meant; they are not written.
                if (c < model_->KeyColumns()) continue;
                take(found.row, c, line[static_cast<int>(i)]);
            }
        }
    } else {
        // By place: under a header by the columns it names, else from the first chosen column.
        QModelIndex current = view_->currentIndex();
        QModelIndexList selected = view_->selectionModel()->selectedIndexes();
        int topRow = current.isValid() ? current.row() : 0;
        int leftColumn = current.isValid() ? current.column() : model_->FixedColumns();
        // The paste starts at the topmost of the current row and the selected rows. Without
        // either, it starts in the first row, at the first column after the fixed ones.
        for (const QModelIndex& index : selected) topRow = std::min(topRow, index.row());
        if (!selected.isEmpty()) {
            const auto place = [&](int c) {
                // Ranks a column by its place on screen if it has a selected cell, and behind all
                // others if not. With 0, 1, 5, 2 shown and cells selected in 2 and 5, column 5 has
                // place 2 and column 2 has place 3, so the paste starts at 5.
                const bool in = std::any_of(selected.begin(), selected.end(),
                                            [c](const QModelIndex& i) { return i.column() == c; });
                return in ? static_cast<int>(std::find(shown.begin(), shown.end(), c) -
                                             shown.begin())
                          : static_cast<int>(shown.size());
            };
            const auto leftmost = std::min_element(
                shown.begin(), shown.end(), [&](int a, int b) { return place(a) < place(b); });
            if (leftmost != shown.end()) leftColumn = *leftmost;
        }
        std::vector<int> targets;
        if (header) {
            targets = named;
            // The names are no data. `first` refers to the line erased here and must not be read
            // from this point on.
            cells.erase(cells.begin());
        } else {
            // A start column that is not shown leaves `targets` empty, and nothing is pasted.
            const auto at = std::find(shown.begin(), shown.end(), leftColumn);
            for (auto c = at; c != shown.end(); ++c) targets.push_back(*c);
        }
        const auto sourceRow = [&](int row) {
            // Neighbouring rows on screen may lie far apart in the source, so each row is mapped
            // by itself.
            return proxy_->mapToSource(proxy_->index(row, 0)).row();
        };
        if (!header && cells.size() == 1 && cells.front().size() == 1 && selected.size() > 1) {
            // One value into every selected cell.
            for (const QModelIndex& index : selected) {
                const QModelIndex source = proxy_->mapToSource(index);
                take(source.row(), source.column(), cells.front().front());
            }
        } else {
            for (std::size_t r = 0; r < cells.size(); ++r) {
                const int row = topRow + static_cast<int>(r);
                // Lines below the last shown row are dropped, as are cells beyond the last target
                // column; neither is listed as refused.
                if (row >= proxy_->rowCount()) break;
                for (int i = 0; i < cells[r].size() && static_cast<std::size_t>(i) < targets.size();
                     ++i) {
                    take(sourceRow(row), targets[static_cast<std::size_t>(i)], cells[r][i]);
                }
            }
        }
    }
    // When nothing changes, no edit is opened and the history gets no empty step.
    if (!sourceCells.empty()) {
        if (host_)
            host_->BeginTableEdit(
                Tr("Paste (%n cells)", nullptr, static_cast<int>(sourceCells.size())),
                UnitsOf(*model_, sourceCells));
        // The targets are source rows fixed before the first store, so a changed value cannot
        // redirect those that follow.
        for (std::size_t i = 0; i < sourceCells.size(); ++i)
            model_->Store(sourceCells[i].first, sourceCells[i].second, parsed[i]);
        if (host_) {
            host_->EndTableEdit();
        } else {
            model_->Refresh();
        }
    }
    // The refused number counts entries of the list: single cells, whole lines and an unreadable
    // row each count as one.
    emit Status(
        refused.isEmpty()
            ? Tr("Pasted %n cells.", nullptr, static_cast<int>(sourceCells.size()))
            : Tr("Pasted %1 cells; %2 refused.").arg(sourceCells.size()).arg(refused.size()));
    return refused;
}

void DataTableSheet::ShowColumnMenu(const QPoint& at) {
    QMenu menu(this);
    QHeaderView* header = view_->horizontalHeader();
    for (int c = model_->KeyColumns(); c < model_->columnCount(); ++c) {
        QAction* action = menu.addAction(model_->ColumnName(c));
        action->setCheckable(true);
        action->setChecked(!header->isSectionHidden(c));
        // Connected after setChecked, so setting up the tick does not itself show or hide the
        // column.
        connect(action, &QAction::toggled, this,
                [this, c](bool shown) { view_->setColumnHidden(c, !shown); });
    }
    menu.exec(header->mapToGlobal(at));
}

void DataTableSheet::SaveLayout() const {
    QSettings settings;
    settings.setValue(QStringLiteral("DataTables/%1/columns").arg(objectName()),
                      view_->horizontalHeader()->saveState());
}

void DataTableSheet::RestoreLayout() {
    const QSettings settings;
    const QByteArray state =
        settings.value(QStringLiteral("DataTables/%1/columns").arg(objectName())).toByteArray();
    QHeaderView* header = view_->horizontalHeader();
    // With no saved state, or one the header does not accept, the layout from the constructor
    // stays.
    if (!state.isEmpty() && header->restoreState(state)) {
        // The keys are shown by their own view, whatever the state says; nothing stays sorted.
        for (int c = 0; c < model_->KeyColumns(); ++c) view_->setColumnHidden(c, true);
        header->setSortIndicator(-1, Qt::AscendingOrder);
    }
}

bool DataTableSheet::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the two tables are handled here. Returning true below ends the event;
    // otherwise the table gets it as usual.
    if (event->type() != QEvent::KeyPress || (watched != view_ && watched != keys_))
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is removed because the modifiers are compared for equality, and it would
    // make the same keys fail to match.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const QModelIndex current = view_->currentIndex();
    if (key->key() == Qt::Key_Space && mods == Qt::ControlModifier && current.isValid()) {
        view_->selectColumn(current.column());
        return true;
    }
    if (key->key() == Qt::Key_Space && mods == Qt::ShiftModifier && current.isValid()) {
        view_->selectRow(current.row());
        return true;
    }
    // Returning true also keeps the table from its own copy, which would put just the current cell
    // on the clipboard.
    if (key->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(SelectionText());
        emit Status(Tr("Copied, with the columns that say which record each row is."));
        return true;
    }
    if (key->key() == Qt::Key_C && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        QApplication::clipboard()->setText(SelectionText(/*valuesOnly=*/true));
        emit Status(Tr("Copied the values only."));
        return true;
    }
    if (key->matches(QKeySequence::Paste)) {
        const QStringList refused = Paste(QApplication::clipboard()->text());
        // Without a host there is nobody to show the message, and the status text from Paste is
        // the only report.
        if (!refused.isEmpty() && host_) {
            // The list is cut to stay readable: 27 refusals show 20 lines and "... and 7 more".
            QStringList shown = refused.mid(0, 20);
            if (refused.size() > 20)
                shown << Tr("... and %n more", nullptr, static_cast<int>(refused.size()) - 20);
            host_->TablesPrompts().Message(this, QString::fromUtf8("붙여넣지 못한 칸이 있어요."),
                                           shown.join(u'\n'));
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

ChangeSelectionDlg::ChangeSelectionDlg(DataTableSheet& sheet, QWidget* parent)
    : QDialog(parent), sheet_(sheet), edit_(new QLineEdit(this)), preview_(new QLabel(this)) {
    setWindowTitle(Tr("Change Selection"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        Tr("A value, or an expression of x (the cell's value): x*1.1, x+2, round(x*0.95), "
           "max(x,10)"),
        this));
    layout->addWidget(edit_);
    // The preview repeats cell texts and typed text, which must not be read as markup.
    preview_->setTextFormat(Qt::PlainText);
    preview_->setMinimumWidth(420);
    layout->addWidget(preview_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The dialog stays open when the text cannot be used, with the reason in the preview.
        if (Apply()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edit_, &QLineEdit::textChanged, this, &ChangeSelectionDlg::UpdatePreview);
    // Fills the label for the still empty text, which reads as no cells changing.
    UpdatePreview();
}

// The preview and Apply both get their changes here, so they follow the same rules. It is all or
// nothing: one refused cell empties the result and sets `reason`. Callers must test the reason,
// since an empty result without one just means nothing would change.
std::vector<ChangeSelectionDlg::Change> ChangeSelectionDlg::Changes(QString* reason) const {
    std::vector<Change> changes;
    const DataTableModel& model = sheet_.model();
    const QString text = edit_->text();
    const std::vector<std::pair<int, int>> cells = sheet_.SelectedCells();
    if (cells.empty()) {
        *reason = Tr("No cell of a field is selected.");
        return changes;
    }
    std::optional<Expression> expression;
    for (const auto& [row, column] : cells) {
        // Cells that cannot be edited are skipped without a word, unlike in Paste, which reports
        // them.
        if (!model.Editable(row, column)) continue;
        if (!model.Numeric(column)) {
            // Texts take the text as it stands.
            DataTableModel::Parsed value = model.Parse(row, column, text, false);
            if (!value.refused.isEmpty()) {
                *reason = value.refused;
                return {};
            }
            if (text != model.CellText(row, column)) changes.push_back({row, column, value, false});
            continue;
        }
        // Parsed at the first numeric cell and reused for the rest. A selection of text columns
        // only never reaches this, so its text need not be an expression.
        if (!expression) {
            ExpressionParse parse = ParseExpression(text.toStdString());
            if (!parse.expression) {
                // A list name ("Devil") is a value too.
                DataTableModel::Parsed value = model.Parse(row, column, text, false);
                // The test for blank text keeps an empty line from passing as a value; it gets the
                // parser's reason instead.
                if (value.refused.isEmpty() && !text.trimmed().isEmpty()) {
                    if (value.number != model.CellNumber(row, column))
                        changes.push_back({row, column, value, false});
                    continue;
                }
                *reason = QString::fromStdString(parse.reason);
                return {};
            }
            expression = std::move(*parse.expression);
        }
        // A cell without a number enters the expression as x = 0.
        const std::int64_t x = model.CellNumber(row, column).value_or(0);
        bool clamped = false;
        // Turns the result into an integer within the field's range and notes whether it had to be
        // clamped. With x = 60 and a highest value of 100, x*2 gives 120, which is stored as 100
        // and marked.
        const std::optional<std::int64_t> result =
            ToStoredInteger(expression->Evaluate(static_cast<double>(x)), model.Lowest(column),
                            model.Highest(column), clamped);
        if (!result) {
            *reason = Tr("The expression has no value for x = %1.").arg(x);
            return {};
        }
        if (*result == x) continue;
        // Being in range is not enough: the model may still refuse the number for this cell, and
        // that ends the whole change.
        DataTableModel::Parsed value = model.Number(row, column, *result);
        if (!value.refused.isEmpty()) {
            *reason = value.refused;
            return {};
        }
        changes.push_back({row, column, value, clamped});
    }
    return changes;
}

void ChangeSelectionDlg::UpdatePreview() {
    QString reason;
    // Blank text is not evaluated, so the dialog does not open with an error before anything is
    // typed.
    const std::vector<Change> changes =
        edit_->text().trimmed().isEmpty() ? std::vector<Change>{} : Changes(&reason);
    if (!reason.isEmpty()) {
        preview_->setText(reason);
        return;
    }
    const DataTableModel& model = sheet_.model();
    const auto clamped =
        std::count_if(changes.begin(), changes.end(), [](const Change& c) { return c.clamped; });
    QStringList lines;
    lines << Tr("%n cells change", nullptr, static_cast<int>(changes.size())) +
                 (clamped
                      ? Tr(", %n clamped to the field's range", nullptr, static_cast<int>(clamped))
                      : QString()) +
                 u'.';
    // At most eight changes are listed, but the count above them covers all: 12 changes give 8
    // lines and an ellipsis.
    for (std::size_t i = 0; i < changes.size() && i < 8; ++i) {
        const Change& c = changes[i];
        const QString now =
            model.Numeric(c.column) ? QString::number(c.value.number) : c.value.text;
        lines << QStringLiteral("%1: %2 → %3")
                     .arg(model.CellName(c.row, c.column), model.CellText(c.row, c.column), now);
    }
    if (changes.size() > 8) lines << QStringLiteral("…");
    preview_->setText(lines.join(u'\n'));
}

bool ChangeSelectionDlg::Apply() {
    QString reason;
    // Worked out afresh and not taken from the preview, so it reflects the cells as they are now.
    const std::vector<Change> changes = Changes(&reason);
    if (!reason.isEmpty()) {
        preview_->setText(reason);
        return false;
    }
    // Nothing to change counts as success: the dialog closes and no history step is made.
    if (changes.empty()) return true;
    DataTableModel& model = sheet_.model();
    std::vector<std::pair<int, int>> cells;
    for (const Change& c : changes) cells.emplace_back(c.row, c.column);
    TableEditHost* host = sheet_.host();
    if (host) {
        // The step is named after the column of the first change, even when the changes span
        // several columns.
        host->BeginTableEdit(Tr("Change %1 (%n cells)", nullptr, static_cast<int>(changes.size()))
                                 .arg(model.ColumnName(changes.front().column)),
                             UnitsOf(model, cells));
    }
    for (const Change& c : changes) model.Store(c.row, c.column, c.value);
    if (host) {
        host->EndTableEdit();
    } else {
        model.Refresh();
    }
    // Sent as the sheet's own signal, because the window's status bar listens to the sheets and
    // not to this dialog.
    emit sheet_.Status(Tr("%n cells changed.", nullptr, static_cast<int>(changes.size())));
    return true;
}

DataTablesWnd::DataTablesWnd(EditorCore& core, TableEditHost* host, QWidget* parent)
    : QWidget(parent, Qt::Window),
      host_(host),
      tabs_(new QTabWidget(this)),
      status_(new QStatusBar(this)) {
    setWindowTitle(Tr("VudTool — Data Tables"));
    setObjectName(QStringLiteral("DataTables"));
    for (TableKind kind : kTableKinds) {
        auto* sheet = new DataTableSheet(kind, core, host, tabs_);
        tabs_->addTab(sheet, Tr(TableName(kind)));
        connect(sheet, &DataTableSheet::Status, this,
                [this](const QString& text) { status_->showMessage(text); });
        sheets_.push_back(sheet);
        // The sheet's constructor has already set the model, so the header has the columns the
        // saved state speaks of.
        sheet->RestoreLayout();
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_, 1);
    layout->addWidget(status_);

    // The shortcuts belong to the window, so they also work while the filter line has the focus.
    const auto shortcut = [this](QKeySequence keys, auto action) {
        auto* s = new QShortcut(keys, this);
        connect(s, &QShortcut::activated, this, action);
    };
    // Wraps around at the end: with 8 tabs, index 7 goes to 8 % 8 = 0.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown),
             [this] { tabs_->setCurrentIndex((tabs_->currentIndex() + 1) % tabs_->count()); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] {
        // The count is added before the remainder because -1 % 8 is -1 in C++. From index 0 this
        // gives (0 + 8 - 1) % 8 = 7.
        tabs_->setCurrentIndex((tabs_->currentIndex() + tabs_->count() - 1) % tabs_->count());
    });
    for (const int key : {Qt::Key_L, Qt::Key_F}) {
        shortcut(QKeySequence(Qt::CTRL | key), [this] {
            // The sheet is looked up when the key is pressed, so one shortcut serves whichever tab
            // is in front.
            currentSheet()->filterEdit()->setFocus(Qt::ShortcutFocusReason);
            currentSheet()->filterEdit()->selectAll();
        });
    }
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_E), [this] { ChangeSelection(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
        if (host_) host_->SaveFromTables();
    });
    QSettings settings;
    // Fails when no geometry is stored, as on a first run, and the default size applies.
    if (!restoreGeometry(settings.value(QStringLiteral("DataTables/geometry")).toByteArray()))
        resize(1000, 600);
}

DataTablesWnd::~DataTablesWnd() = default;

DataTableSheet* DataTablesWnd::currentSheet() const {
    // The cast holds because the constructor adds nothing but sheets as tabs; a page of another
    // type would break it.
    return static_cast<DataTableSheet*>(tabs_->currentWidget());
}

void DataTablesWnd::Refresh() {
    for (DataTableSheet* sheet : sheets_) sheet->model().Refresh();
}

void DataTablesWnd::ChangeSelection() {
    DataTableSheet* sheet = currentSheet();
    // Tested before the dialog opens, since without cells it could do nothing but give a reason.
    if (sheet->SelectedCells().empty()) {
        status_->showMessage(Tr("Select the cells to change first."));
        return;
    }
    auto* dialog = new ChangeSelectionDlg(*sheet, this);
    // open() returns at once, so the dialog has to outlive this call; it deletes itself when
    // closed. It keeps a reference to the sheet, which lives as long as this window.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void DataTablesWnd::hideEvent(QHideEvent* event) {
    // Closing a window hides it, so this catches both ways of leaving, while the headers still
    // exist. The layouts of all sheets are written, not just that of the current one.
    QSettings settings;
    settings.setValue(QStringLiteral("DataTables/geometry"), saveGeometry());
    for (DataTableSheet* sheet : sheets_) sheet->SaveLayout();
    QWidget::hideEvent(event);
}

}  // namespace vud
