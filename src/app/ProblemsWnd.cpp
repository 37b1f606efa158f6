/*
 * Keeps a table of problems in step with the list it is given and sends the chosen one to a
 * callback. Row r of the table shows element r of the stored list, and lookups from a selected row
 * rely on that order, so both are replaced together. A renewal that changes nothing is skipped;
 * otherwise the selection is carried over by comparing line texts.
 */
#include "app/ProblemsWnd.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vud {

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("ProblemsWnd", text);
}

}  // namespace

ProblemsWnd::ProblemsWnd(std::function<void(const Problem&)> go, QWidget* parent)
    : QWidget(parent, Qt::Window),
      go_(std::move(go)),
      summary_(new QLabel(this)),
      list_(new QTreeWidget(this)) {
    setWindowTitle(Tr("VudTool — Problems"));
    setObjectName(QStringLiteral("Problems"));
    list_->setHeaderLabels({Tr("File"), Tr("Field"), Tr("Problem")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->header()->setStretchLastSection(true);
    connect(list_, &QTreeWidget::itemActivated, this, [this] { GoToCurrent(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(summary_);
    layout->addWidget(list_, 1);
    resize(720, 300);
}

// The summary is empty until the first call, so a first call with no problems still goes through
// and writes its message.
void ProblemsWnd::SetProblems(const std::vector<Problem>& problems) {
    // The same list again (most changes make or mend nothing) keeps its lines and its scrolling.
    if (problems == problems_ && !summary_->text().isEmpty()) return;
    QTreeWidgetItem* current = list_->currentItem();
    const int chosen = current ? list_->indexOfTopLevelItem(current) : -1;
    // Read before problems_ is replaced, while the old rows still match it.
    const std::string chosenLine =
        chosen >= 0 ? problems_[static_cast<std::size_t>(chosen)].Line() : std::string();
    problems_ = problems;

    list_->setUpdatesEnabled(false);
    list_->clear();
    QList<QTreeWidgetItem*> items;
    int again = -1;
    for (const Problem& p : problems_) {
        // The size so far is the row this line is about to get; with repeated lines the first one
        // wins.
        if (again < 0 && !chosenLine.empty() && p.Line() == chosenLine) again = items.size();
        auto* item =
            new QTreeWidgetItem({QString::fromStdString(p.file), QString::fromStdString(p.path),
                                 QString::fromStdString(p.message)});
        item->setToolTip(2, item->text(2));
        items << item;
    }
    list_->addTopLevelItems(items);
    // With row 3 chosen, its line gone and 3 rows left, the clamp gives row 2; with nothing
    // chosen, -1 becomes row 0.
    if (!items.isEmpty()) {
        // The same line again, else the one at the same place.
        const int row = again >= 0 ? again : std::clamp(chosen, 0, int(items.size()) - 1);
        list_->setCurrentItem(items[row]);
    }
    list_->resizeColumnToContents(0);
    list_->resizeColumnToContents(1);
    list_->setUpdatesEnabled(true);
    summary_->setText(problems_.empty()       ? Tr("No problems found.")
                      : problems_.size() == 1 ? Tr("1 problem:")
                                              : Tr("%1 problems:").arg(problems_.size()));
}

QStringList ProblemsWnd::Lines() const {
    QStringList lines;
    for (const Problem& p : problems_) lines << QString::fromStdString(p.Line());
    return lines;
}

void ProblemsWnd::keyPressEvent(QKeyEvent* event) {
    // Escape with a modifier and all other keys go on to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProblemsWnd::GoToCurrent() {
    QTreeWidgetItem* current = list_->currentItem();
    const int row = current ? list_->indexOfTopLevelItem(current) : -1;
    // No current line, as in an empty list, gives -1 and does nothing.
    if (row < 0 || row >= static_cast<int>(problems_.size())) return;
    // A copy: going there renews the list.
    const Problem problem = problems_[static_cast<std::size_t>(row)];
    go_(problem);
}

}  // namespace vud
