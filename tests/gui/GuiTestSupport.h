#pragma once
// Shared pieces of the GUI tests: a prompt recorder that never blocks, a temporary working
// folder, typing, clicking and stepping like a user, and what a page shows.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <deque>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data/CharacterRecord.h"
#include "data/FileFormat.h"
#include "data/UnitFile.h"
#include "pages/Page.h"
#include "pages/SpinButton.h"
#include "prompts/UserPrompts.h"
#include "sheets/SheetEvents.h"
#include "support/TempDir.h"

// Texts in failure output as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace vud::test {

class RecordingPrompts : public UserPrompts {
public:
    void Message(QWidget*, const QString& text, const QString& detail = {}) override {
        messages.push_back(text);
        details.push_back(detail);
    }
    bool Confirm(QWidget*, const QString& text, const QString& first, const QString& second,
                 const QString& detail = {}) override {
        questions.push_back(text + QStringLiteral(" [") + first + QStringLiteral(" | ") + second +
                            u']');
        questionDetails.push_back(detail);
        if (answers.empty()) return false;  // the default answer
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    int Choose(QWidget*, const QString& text, const QStringList& options, int defaultAnswer,
               const QString& detail = {}) override {
        questions.push_back(text + QStringLiteral(" [") + options.join(QStringLiteral(" | ")) +
                            u']');
        questionDetails.push_back(detail);
        if (choices.empty()) return defaultAnswer;
        const int choice = choices.front();
        choices.pop_front();
        return choice;
    }
    void ChooseValues(QWidget*, const QString& text, const std::vector<ConflictRow>& rows,
                      std::vector<bool>& takeTheirs) override {
        questions.push_back(text);
        conflicts = rows;
        takeTheirs = conflictChoices;
        takeTheirs.resize(rows.size(), false);
    }
    std::optional<QString> SaveFileName(QWidget*, const QString& filter) override {
        filters.push_back(filter);
        if (fileNames.empty()) return std::nullopt;
        QString name = fileNames.front();
        fileNames.pop_front();
        return name;
    }
    std::optional<QString> OpenFileName(QWidget* parent, const QString& filter) override {
        return SaveFileName(parent, filter);
    }
    std::optional<QString> ChooseFolder(QWidget*, const QString& offered) override {
        offeredFolders.push_back(offered);
        if (folders.empty()) return std::nullopt;
        QString folder = folders.front();
        folders.pop_front();
        return folder;
    }

    QStringList messages;
    QStringList details;  // the detail of each message, empty when it had none
    QStringList questions;
    QStringList questionDetails;         // the detail of each question, empty when it had none
    std::deque<bool> answers;            // answers of the questions; the default when empty
    std::deque<int> choices;             // answers of the questions of several answers, by index
    std::vector<ConflictRow> conflicts;  // the last conflicts asked about
    std::vector<bool> conflictChoices;   // theirs for each of them; mine when not given
    QStringList filters;
    std::deque<QString> fileNames;  // answers of the file dialogs; cancelled when empty
    QStringList offeredFolders;     // where each folder dialog started
    std::deque<QString> folders;    // answers of the folder dialogs; cancelled when empty
};

// The main window's title for a file shown, with the data folder (the working directory) named;
// unsaved: the "*" of data not yet written.
inline QString WindowTitle(const QString& file, bool unsaved = false) {
    return QStringLiteral("VudTool - \"%1\"%2 — %3")
        .arg(file, unsaved ? QStringLiteral("*") : QString(), QDir::current().dirName());
}

// A fresh folder that is the working directory for the test's lifetime.
class TempWorkDir : public TempDir {
public:
    TempWorkDir() : TempDir(/*enter=*/true) {}
};

// A record as InitCharacterRecord leaves it, with a few recognisable values.
inline CharacterRecord MakeRecord(std::int32_t id, std::int32_t powerGage) {
    CharacterRecord r;
    InitCharacterRecord(r);
    r.characterId = id;
    r.powerGage = powerGage;
    return r;
}

inline void WriteUnit(const std::filesystem::path& path, const CharacterRecord& record) {
    ASSERT_TRUE(UnitFormat().WriteFile(path, record).ok) << path;
}

inline CharacterRecord ReadUnit(const std::filesystem::path& path) {
    CharacterRecord r;
    InitCharacterRecord(r);
    EXPECT_TRUE(UnitFormat().ReadFile(path, r).report.opened) << path;
    return r;
}

// Selects the box's text and types over it, key by key.
inline void TypeOver(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(edit, text);
    }
}

// Types a number the way a user can: a minus sign goes in front of the digits afterwards, as a
// lone "-" is not an integer and the prompt would select it away.
inline void TypeNumber(QLineEdit* edit, int value) {
    TypeOver(edit, QString::number(value < 0 ? -static_cast<long long>(value) : value));
    if (value < 0) {
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, QStringLiteral("-"));
    }
}

// The mouse wheel over a widget, delivered as the window system does: the event goes to the
// window, which hands it to the widget under the pointer, and from there it travels up the parents
// until one accepts it. delta is in eighths of a degree (120 = one notch; negative: toward the
// user). The widget's window is shown first.
inline void Wheel(QWidget* over, int delta, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
    QWidget* top = over->window();
    if (!top->isVisible()) {
        top->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    }
    const QPoint inOver(over->width() / 2, over->height() / 2);
    if (over != top) {
        QWidget* hit = top->childAt(over->mapTo(top, inOver));
        ASSERT_TRUE(hit == over || over->isAncestorOf(hit)) << "another widget lies over the point";
    }
    const QPointF pos(over->mapTo(top, inOver));
    QWheelEvent event(pos, top->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, phase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify keeps the event spontaneous, as QTest does for its key and mouse events.
    QApplication::instance()->notify(top->windowHandle(), &event);
}

// A count typed into its box and applied with Enter, as a count applies when its editing ends.
inline void TypeCount(QLineEdit* edit, const QString& text) {
    TypeOver(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}
inline void TypeCountNumber(QLineEdit* edit, int value) {
    TypeNumber(edit, value);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Text committed by an input method, the way Korean is typed.
inline void CommitText(QLineEdit* edit, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(edit, &event);
}

// A page's push button clicked with the mouse.
inline void Click(const CPage& page, int id) {
    QTest::mouseClick(page.Control<QPushButton>(id), Qt::LeftButton);
}

// One click on the upper or the lower arrow of a page's spin button.
inline void SpinUp(const CPage& page, int id) {
    CSpinButton* spin = page.Control<CSpinButton>(id);
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, 1));
}
inline void SpinDown(const CPage& page, int id) {
    CSpinButton* spin = page.Control<CSpinButton>(id);
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, spin->height() - 2));
}

// A drop-down list's entry chosen with the mouse: the list opened, the entry taken.
inline void Choose(QComboBox* list, int position) {
    list->showPopup();
    QAbstractItemView* view = list->view();
    view->setCurrentIndex(list->model()->index(position, 0));
    QTest::keyClick(view, Qt::Key_Return);
}

// A click on the check box of a check list's line.
inline void ClickCheckBox(QListWidget* list, int line) {
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = list->visualItemRect(list->item(line));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = list->item(line)->text();
    const QRect box =
        list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
}

// The text of an edit box or a static text of the page.
inline QString Text(const CPage& page, int id) {
    if (auto* edit = FindControl<QLineEdit>(&page, id)) return edit->text();
    return page.Control<QLabel>(id)->text();
}

inline QString Caption(const CPage& page, int groupId) {
    return page.Control<QGroupBox>(groupId)->title();
}

// What the tab strip sends a page it has shown.
inline void SheetShown(QWidget* page) {
    QEvent shown(kSheetShownEvent);
    QCoreApplication::sendEvent(page, &shown);
}

}  // namespace vud::test
