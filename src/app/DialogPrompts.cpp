#include "app/DialogPrompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace vud {

void DialogPrompts::Message(QWidget* parent, const QString& text, const QString& detail) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("VudTool"), text, QMessageBox::Ok, parent);
    box.setInformativeText(detail);
    box.exec();
}

bool DialogPrompts::Confirm(QWidget* parent, const QString& text, const QString& first,
                            const QString& second) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("VudTool"), text, QMessageBox::NoButton,
                    parent);
    QPushButton* yes = box.addButton(first, QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(second, QMessageBox::RejectRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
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
