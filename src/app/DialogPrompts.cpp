/*
 * Puts the program's questions to the user in modal Qt dialogs, or reports them on standard error
 * when nobody is there to answer. Each dialog is built on the stack, run with exec, and its
 * outcome turned into a plain value: a bool, an index, a path or one flag per conflict. Closing a
 * dialog without deciding yields the cautious result: the second answer, the default answer, no
 * path, or the editor's own values.
 */
#include "app/DialogPrompts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace vud {

namespace {

// A long list (of files) shows its first lines, and the whole of it under "Show Details".
void SetDetail(QMessageBox& box, const QString& detail) {
    // Up to 12 lines are shown whole, and an empty detail counts as one empty line. A longer list
    // keeps 10 lines and a last one with the count left out, so 20 lines show 10 and "10 more" (20
    // - 12 + 2).
    constexpr int kShownLines = 12;
    const QStringList lines = detail.split(u'\n');
    if (lines.size() <= kShownLines) {
        box.setInformativeText(detail);
        return;
    }
    box.setInformativeText(lines.mid(0, kShownLines - 2).join(u'\n') + u'\n' +
                           QCoreApplication::translate("DialogPrompts", "… 그리고 %1개 더")
                               .arg(lines.size() - kShownLines + 2));
    box.setDetailedText(detail);
}

}  // namespace

void DialogPrompts::Message(QWidget* parent, const QString& text, const QString& detail) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("VudTool"), text, QMessageBox::Ok, parent);
    SetDetail(box, detail);
    box.exec();
}

// True only when the button labelled first is clicked. Enter, Escape and closing the box all lead
// to the second one, so a stray key never confirms.
bool DialogPrompts::Confirm(QWidget* parent, const QString& text, const QString& first,
                            const QString& second, const QString& detail) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("VudTool"), text, QMessageBox::NoButton,
                    parent);
    SetDetail(box, detail);
    QPushButton* yes = box.addButton(first, QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(second, QMessageBox::RejectRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

int DialogPrompts::Choose(QWidget* parent, const QString& text, const QStringList& answers,
                          int defaultAnswer, const QString& detail) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("VudTool"), text, QMessageBox::NoButton,
                    parent);
    SetDetail(box, detail);
    // Kept in the order of answers, so that a button's position here is the index returned.
    std::vector<QPushButton*> buttons;
    for (const QString& answer : answers)
        buttons.push_back(box.addButton(answer, QMessageBox::ActionRole));
    // The check guards the indexing: a default outside the answers marks no button. A valid one
    // also serves Escape and the window's close button.
    if (defaultAnswer >= 0 && defaultAnswer < static_cast<int>(buttons.size())) {
        box.setDefaultButton(buttons[static_cast<std::size_t>(defaultAnswer)]);
        box.setEscapeButton(buttons[static_cast<std::size_t>(defaultAnswer)]);
    }
    box.exec();
    // If the clicked button is none of the answers, or there is none, the caller gets
    // defaultAnswer back unchanged, even when it is out of range.
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return chosen == buttons.end() ? defaultAnswer : static_cast<int>(chosen - buttons.begin());
}

// Shows one row per conflict with a Mine/Theirs box in its last column, and fills takeTheirs in
// the order of rows.
void DialogPrompts::ChooseValues(QWidget* parent, const QString& text,
                                 const std::vector<ConflictRow>& rows,
                                 std::vector<bool>& takeTheirs) {
    const auto tr = [](const char* t) { return QCoreApplication::translate("DialogPrompts", t); };
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("VudTool"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(text, &dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* table = new QTableWidget(static_cast<int>(rows.size()), 7, &dialog);
    table->setHorizontalHeaderLabels(
        {tr("File"), tr("Record"), tr("Field"), tr("Base"), tr("Mine"), tr("Theirs"), tr("Keep")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // keeps[r] belongs to rows[r]. The table is never sorted, and the result is read through this
    // list, not through the table.
    std::vector<QComboBox*> keeps;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ConflictRow& row = rows[static_cast<std::size_t>(r)];
        const QString cells[] = {row.file, row.record, row.field, row.base, row.mine, row.theirs};
        for (int c = 0; c < 6; ++c) table->setItem(r, c, new QTableWidgetItem(cells[c]));
        auto* keep = new QComboBox(table);
        // Mine is index 0 and so the initial choice. The all(0) and all(1) buttons and the reading
        // at the end rely on this order.
        keep->addItems({tr("Mine"), tr("Theirs")});
        table->setCellWidget(r, 6, keep);
        keeps.push_back(keep);
    }
    // Done after the rows are filled, so that the widths fit their contents.
    table->resizeColumnsToContents();
    layout->addWidget(table, 1);
    auto* buttons = new QDialogButtonBox(&dialog);
    // The action role leaves the dialog open: both buttons only set every row's box, and single
    // rows can still be changed before OK.
    QPushButton* allMine = buttons->addButton(tr("All Mine"), QDialogButtonBox::ActionRole);
    QPushButton* allTheirs = buttons->addButton(tr("All Theirs"), QDialogButtonBox::ActionRole);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setDefault(true);
    layout->addWidget(buttons);
    // Holds keeps by reference, which is sound because the vector outlives exec, the only time the
    // buttons can be clicked.
    const auto all = [&keeps](int choice) {
        for (QComboBox* keep : keeps) keep->setCurrentIndex(choice);
    };
    QObject::connect(allMine, &QPushButton::clicked, &dialog, [all] { all(0); });
    QObject::connect(allTheirs, &QPushButton::clicked, &dialog, [all] { all(1); });
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.resize(720, 360);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Whatever the caller passed in is replaced by one false per row. Unless OK was pressed the
    // loop does not run, so all of the editor's values stay. Accepted boxes of Mine, Theirs, Mine
    // give false, true, false.
    takeTheirs.assign(rows.size(), false);
    for (std::size_t r = 0; accepted && r < keeps.size(); ++r)
        takeTheirs[r] = keeps[r]->currentIndex() == 1;
}

void ConsolePrompts::ChooseValues(QWidget*, const QString& text,
                                  const std::vector<ConflictRow>& rows,
                                  std::vector<bool>& takeTheirs) {
    // All false keeps the editor's values, which the lines printed below mark as "(kept)".
    takeTheirs.assign(rows.size(), false);
    std::fprintf(stderr, "vudtool: %s\n", text.toLocal8Bit().constData());
    for (const ConflictRow& row : rows) {
        // The six values go in by a single arg call, so a "%1" inside a field's value is printed
        // as it is and not replaced.
        const QString line =
            QStringLiteral("vudtool: %1 %2 %3: base %4, mine %5 (kept), theirs %6")
                .arg(row.file, row.record, row.field, row.base, row.mine, row.theirs);
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    }
}

// Qt's file dialogs never change the working directory.
std::optional<QString> DialogPrompts::SaveFileName(QWidget* parent, const QString& filter) {
    const QString path = QFileDialog::getSaveFileName(parent, QString(), QString(), filter);
    // Qt reports a cancelled dialog as an empty path; callers get nullopt for it, as from the two
    // dialogs below.
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> DialogPrompts::OpenFileName(QWidget* parent, const QString& filter) {
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

// The dialog opens on the folder offered, and only existing directories can be chosen.
std::optional<QString> DialogPrompts::ChooseFolder(QWidget* parent, const QString& offered) {
    const QString chosen = QFileDialog::getExistingDirectory(
        parent, QCoreApplication::translate("DialogPrompts", "VudTool: choose the data folder"),
        offered);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

void ConsolePrompts::Message(QWidget*, const QString& text, const QString& detail) {
    // The detail follows in parentheses: text "a" with detail "b" prints "vudtool: a (b)". Line
    // breaks within the detail are kept.
    const QString line = detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + u')';
    std::fprintf(stderr, "vudtool: %s\n", line.toLocal8Bit().constData());
}

}  // namespace vud
