#include "app/DialogPrompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <cstdio>

namespace vud {

void DialogPrompts::Message(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("VudTool"), text, QMessageBox::Ok, parent);
    box.exec();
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

void ConsolePrompts::Message(QWidget*, const QString& text) {
    std::fprintf(stderr, "vudtool: %s\n", text.toLocal8Bit().constData());
}

}  // namespace vud
