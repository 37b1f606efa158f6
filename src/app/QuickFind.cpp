/*
 * Collects the records the editor holds as searchable texts and runs the search box over them.
 * BuildFindList fills two lists in step, one to search and one saying where each record lives, and
 * the box takes both over when opened. Each search keeps the indices of its matches, so a chosen
 * row leads through such an index to its target, which is handed to the callback after the box has
 * closed. The keys that choose and close are caught by an event filter on the text box.
 */
#include "app/QuickFind.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/PageIndex.h"
#include "core/EditorCore.h"
#include "core/GameNames.h"
#include "data/Cp949.h"

namespace vud {

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("QuickFind", text);
}

}  // namespace

void BuildFindList(EditorCore& core, std::vector<FindItem>& items,
                   std::vector<FindTarget>& targets) {
    items.clear();
    targets.clear();
    // Pushes to both lists at once, so an index into items is also valid for targets. Only the
    // search texts are normalized; the line to show keeps its spelling.
    const auto add = [&](std::vector<std::string> keys, std::vector<std::string> tags,
                         FindTarget target) {
        for (std::string& k : keys) k = NormalizeForFind(k);
        for (std::string& t : tags) t = NormalizeForFind(t);
        items.push_back({std::move(keys), std::move(tags)});
        targets.push_back(std::move(target));
    };
    for (std::int32_t unit = 0; unit < kCharacterIdCount; ++unit) {
        const CharacterRecord* r = core.UnitData(unit);
        if (!r) continue;
        const std::string file = UnitFileTable[unit], id = kCharacterIdNames[unit];
        const std::string han = FieldToUtf8(r->charHanName), name = FieldToUtf8(r->characterName);
        add({id, file, name, han, std::to_string(unit)}, {},
            {Tr("Unit   %1   %2   %3 %4")
                 .arg(QString::fromStdString(file), QString::fromStdString(id),
                      QString::fromStdString(name), QString::fromStdString(han)),
             kCommonPage, unit, -1});
        // The count comes from the data and may be out of range: a negative one lists no grades
        // and a large one stops at kMaxGrades.
        for (int g = 0; g < std::clamp(r->numberOfGrade, 0, kMaxGrades); ++g) {
            const GradeRecord& grade = r->grades[g];
            const std::string title = FieldToUtf8(grade.gradeTitle);
            add({title, FieldToUtf8(grade.imageFile)},
                {"icon:" + std::to_string(grade.charBigFace),
                 "icon:" + std::to_string(grade.charSmallFace)},
                {Tr("Grade   %1 grade %2   %3")
                     .arg(QString::fromStdString(file))
                     .arg(g + 1)
                     .arg(QString::fromStdString(title)),
                 kGradePage, unit, g});
        }
    }
    if (const MenuTable* menu = core.menuTable.get()) {
        for (int b = 0; b < std::clamp(menu->buttonCount, 0, kMaxButtons); ++b) {
            const MenuButton& button = menu->buttons[b];
            std::vector<std::string> tags = {"icon:" + std::to_string(button.imageIndex)};
            // The hot key is a letter number: 0 gives the tag key:a and 25 gives key:z. Other
            // values get no key tag.
            if (button.cmdHotkey >= 0 && button.cmdHotkey < 26)
                tags.push_back(std::string("key:") + static_cast<char>('a' + button.cmdHotkey));
            const std::string info = FieldToUtf8(button.cmdInfo);
            // Buttons are numbered from 1 in the search and in the line, while the target keeps
            // the index from 0: button 5 has record 4.
            add({std::to_string(b + 1), info, FieldToUtf8(button.cmdKanInfo),
                 FieldToUtf8(button.needUpgrade)},
                std::move(tags),
                {Tr("Button   %1   %2").arg(b + 1).arg(QString::fromStdString(info)), kButtonPage,
                 -1, b});
        }
    }
    if (const MuaTable* mua = core.muaTable.get()) {
        const struct {
            TableKind kind;
            int page;
            std::int32_t count;
            int capacity;
            const char* label;
        } tables[] = {
            {TableKind::Magic, kMagicPage, mua->magicCount, kMaxMagicEntries, "Magic"},
            {TableKind::Upgrades, kUpgradePage, mua->upgradeCount, kMaxUpgradeEntries, "Upgrade"},
            {TableKind::Abilities, kAbilityPage, mua->abilityCount, kMaxAbilityEntries, "Ability"},
            {TableKind::ObjectTypes, kObjectTypePage, mua->objectTypeCount, kMaxObjectTypeRecords,
             "Object Type"},
        };
        for (const auto& t : tables) {
            for (int i = 0; i < std::clamp(t.count, 0, t.capacity); ++i) {
                const std::string name = TableEntryName(t.kind, i);
                add({name, std::to_string(i)}, {},
                    {QStringLiteral("%1   %2   %3")
                         .arg(Tr(t.label))
                         .arg(i)
                         .arg(QString::fromStdString(name)),
                     t.page, -1, i});
            }
        }
    }
}

QuickFindBox::QuickFindBox(std::function<void(const FindTarget&)> go, QWidget* parent)
    // A pop-up window of its own: every child widget of the main window is one of its pages.
    : QFrame(parent, Qt::Popup),
      go_(std::move(go)),
      edit_(new QLineEdit(this)),
      list_(new QListWidget(this)) {
    setObjectName(QStringLiteral("quickFind"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    edit_->setPlaceholderText(
        Tr("Find a unit, grade, button or entry (name, number, key:K, icon:12)"));
    // The filter sees keys before the line edit does, so Up and Down can move through the list
    // while the user goes on typing.
    edit_->installEventFilter(this);
    // Clicking a result leaves the focus in the text box, so the keys handled by the filter go on
    // working.
    list_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(edit_);
    layout->addWidget(list_);
    connect(edit_, &QLineEdit::textChanged, this, &QuickFindBox::Search);
    connect(list_, &QListWidget::itemClicked, this, [this] { GoToCurrent(); });
    hide();
}

void QuickFindBox::Open(std::vector<FindItem> items, std::vector<FindTarget> targets) {
    items_ = std::move(items);
    targets_ = std::move(targets);
    QWidget* over = parentWidget();
    const int width = std::min(over->width() - 20, 560);
    setGeometry(QRect(over->mapToGlobal(QPoint((over->width() - width) / 2, 8)),
                      QSize(width, std::min(over->height() - 16, 340))));
    raise();
    show();
    // The last search text is still there and textChanged doesn't fire for it; without this call
    // the list would show results found in the old records.
    Search();
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
}

QStringList QuickFindBox::Results() const {
    QStringList lines;
    for (int i = 0; i < list_->count(); ++i) lines << list_->item(i)->text();
    return lines;
}

void QuickFindBox::Search() {
    // These index items_ and targets_, and row n of the list shows match n.
    shown_ = FindItems(items_, edit_->text().toStdString(), kShown);
    list_->clear();
    for (std::size_t i : shown_) list_->addItem(targets_[i].text);
    if (list_->count() > 0) list_->setCurrentRow(0);
}

void QuickFindBox::GoToCurrent() {
    const int row = list_->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) return;
    // With shown_ holding {7, 2}, row 0 leads to target 7. Closing comes before go_, because it
    // gives the focus to the parent and would otherwise take it from wherever go_ put it.
    const FindTarget target = targets_[shown_[static_cast<std::size_t>(row)]];
    Close();
    go_(target);
}

void QuickFindBox::Close() {
    hide();
    if (QWidget* window = parentWidget()) window->setFocus(Qt::OtherFocusReason);
}

bool QuickFindBox::eventFilter(QObject* watched, QEvent* event) {
    // Focus moving to another widget inside the box doesn't hide it. The event itself still goes
    // on to the line edit.
    if (watched == edit_ && event->type() == QEvent::FocusOut && isVisible() &&
        !isAncestorOf(QApplication::focusWidget())) {
        hide();  // the user went elsewhere
    }
    if (watched != edit_ || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up: {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            const int row = std::clamp(list_->currentRow() + step, 0, list_->count() - 1);
            if (list_->count() > 0) list_->setCurrentRow(row);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            GoToCurrent();
            return true;
        case Qt::Key_Escape:
            Close();
            return true;
        default:
            return QFrame::eventFilter(watched, event);
    }
}

}  // namespace vud
