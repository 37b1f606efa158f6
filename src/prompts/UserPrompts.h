#pragma once
// Everything that asks or tells the user something modally goes through this interface: the
// program answers with message boxes and file dialogs, the tests with a recorder that never blocks.

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

class QWidget;

namespace vud {

// One field both this editor and another program changed: where, and its three values.
struct ConflictRow {
    QString file, record, field, base, mine, theirs;
};

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // A modal message with an OK button; detail, when not empty, says why, below the text.
    virtual void Message(QWidget* parent, const QString& text, const QString& detail = {}) = 0;
    // A modal question with two answers: true for the first, false for the second, which is the
    // default (Enter, Escape and closing the box choose it). detail, when not empty, lists what
    // the question is about, below the text.
    virtual bool Confirm(QWidget* parent, const QString& text, const QString& first,
                         const QString& second, const QString& detail = {}) = 0;
    // A modal question with several answers: the index of the one chosen; `defaultAnswer` is
    // the default (Enter, Escape and closing the box choose it).
    virtual int Choose(QWidget* parent, const QString& text, const QStringList& answers,
                       int defaultAnswer, const QString& detail = {}) = 0;
    // Which value each conflicting field keeps: takeTheirs[i] is set for the rows where the user
    // chose the other program's value. The editor's own values are the default: Escape and
    // closing keep them all.
    virtual void ChooseValues(QWidget* parent, const QString& text,
                              const std::vector<ConflictRow>& rows,
                              std::vector<bool>& takeTheirs) = 0;
    // A Save file dialog; the chosen path, or nothing when cancelled. The filter is in Qt's form
    // ("A (*.x);;B (*)"). Must not change the working directory.
    virtual std::optional<QString> SaveFileName(QWidget* parent, const QString& filter) = 0;
    // A file-open dialog, as SaveFileName.
    virtual std::optional<QString> OpenFileName(QWidget* parent, const QString& filter) = 0;
    // A folder dialog starting in `offered`; the chosen folder, or nothing when cancelled.
    virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& offered) = 0;
};

}  // namespace vud
