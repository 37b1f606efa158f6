#include "app/DialogPrompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace vud {

namespace {

// A long list (of files) shows its first lines, and the whole of it under "Show Details".
void SetDetail(QMessageBox& box, const QString& detail) {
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
    std::vector<QPushButton*> buttons;
    for (const QString& answer : answers)
        buttons.push_back(box.addButton(answer, QMessageBox::ActionRole));
    if (defaultAnswer >= 0 && defaultAnswer < static_cast<int>(buttons.size())) {
        box.setDefaultButton(buttons[static_cast<std::size_t>(defaultAnswer)]);
        box.setEscapeButton(buttons[static_cast<std::size_t>(defaultAnswer)]);
    }
    box.exec();
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return chosen == buttons.end() ? defaultAnswer : static_cast<int>(chosen - buttons.begin());
}

// Qt's file dialogs never change the working directory.
std::optional<QString> DialogPrompts::SaveFileName(QWidget* parent, const QString& filter) {
    const QString path = QFileDialog::getSaveFileName(parent, QString(), QString(), filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> DialogPrompts::OpenFileName(QWidget* parent, const QString& filter) {
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> DialogPrompts::ChooseFolder(QWidget* parent, const QString& offered) {
    const QString chosen = QFileDialog::getExistingDirectory(
        parent, QCoreApplication::translate("DialogPrompts", "VudTool: choose the data folder"),
        offered);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

void ConsolePrompts::Message(QWidget*, const QString& text, const QString& detail) {
    const QString line = detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + u')';
    std::fprintf(stderr, "vudtool: %s\n", line.toLocal8Bit().constData());
}

}  // namespace vud
