#pragma once
// The program's prompts: message boxes with an OK button, questions and Qt's file dialogs.

#include "prompts/UserPrompts.h"

namespace vud {

class DialogPrompts : public UserPrompts {
public:
    void Message(QWidget* parent, const QString& text, const QString& detail = {}) override;
    bool Confirm(QWidget* parent, const QString& text, const QString& first, const QString& second,
                 const QString& detail = {}) override;
    int Choose(QWidget* parent, const QString& text, const QStringList& answers, int defaultAnswer,
               const QString& detail = {}) override;
    void ChooseValues(QWidget* parent, const QString& text, const std::vector<ConflictRow>& rows,
                      std::vector<bool>& takeTheirs) override;
    std::optional<QString> SaveFileName(QWidget* parent, const QString& filter) override;
    std::optional<QString> OpenFileName(QWidget* parent, const QString& filter) override;
    std::optional<QString> ChooseFolder(QWidget* parent, const QString& offered) override;
};

// For runs without anyone to answer (the screenshot option, the end of a session): messages go
// to standard error, questions take their first answer, file dialogs are cancelled.
class ConsolePrompts : public UserPrompts {
public:
    void Message(QWidget* parent, const QString& text, const QString& detail = {}) override;
    bool Confirm(QWidget*, const QString&, const QString&, const QString&,
                 const QString& = {}) override {
        return true;
    }
    int Choose(QWidget*, const QString&, const QStringList&, int, const QString& = {}) override {
        return 0;
    }
    // The editor's values, the conflicts listed on standard error.
    void ChooseValues(QWidget*, const QString& text, const std::vector<ConflictRow>& rows,
                      std::vector<bool>& takeTheirs) override;
    std::optional<QString> SaveFileName(QWidget*, const QString&) override { return {}; }
    std::optional<QString> OpenFileName(QWidget*, const QString&) override { return {}; }
    std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return {}; }
};

}  // namespace vud
