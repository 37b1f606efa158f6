#pragma once
// The program's prompts: message boxes with an OK button and Qt's file dialogs.

#include "pages/UserPrompts.h"

namespace vud {

class DialogPrompts : public UserPrompts {
public:
    void Message(QWidget* parent, const QString& text) override;
    std::optional<QString> SaveFileName(QWidget* parent, const QString& filter) override;
    std::optional<QString> OpenFileName(QWidget* parent, const QString& filter) override;
};

// For runs without anyone to answer (the screenshot option): messages go to standard error,
// file dialogs are cancelled.
class ConsolePrompts : public UserPrompts {
public:
    void Message(QWidget* parent, const QString& text) override;
    std::optional<QString> SaveFileName(QWidget*, const QString&) override { return {}; }
    std::optional<QString> OpenFileName(QWidget*, const QString&) override { return {}; }
};

}  // namespace vud
