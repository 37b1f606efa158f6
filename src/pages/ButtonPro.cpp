/*
 * Edits one MenuTable, a button at a time: buttons_ holds the current index, and exchange_ links
 * the controls with the table's header values and with the record at that index. The lambdas given
 * to both look up table_ when they run, so Bind only has to change that pointer and refresh. An
 * icon number entered in its box or clicked in the picker ends in DrawButtonIcon, which finds the
 * icon in the list and hands it to the icon view. The table and the icon list arrive through
 * separate calls, so the page can hold one without the other.
 */
#include "pages/ButtonPro.h"

#include <QLabel>

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "data/SpriteFile.h"
#include "icons/GradeSelFaceView.h"
#include "icons/IconView.h"

namespace vud {

namespace {

using B = CButtonPro;
using K = ControlKind;
using M = MenuButton;

// The rows below exchange these lists by ListPosition, so the order of the entries is tied to the
// stored values: "<" is at position 2 and "!=" at 6. Inserting or moving an entry would change
// what existing records show.
constexpr const char* kCompareOps[] = {"Nil", "==", "<", ">", "<=", ">=", "!="};
constexpr const char* kJoinOps[] = {"And", "Or"};

// The compare and the join lists share one column, 35 wide at x 197, so only the row and the
// height are left to the caller.
constexpr ControlTemplate CompareList(int id, int y, int h) {
    return {id, K::DropCombo, nullptr, 197, y, 35, h, kCompareOps};
}
constexpr ControlTemplate JoinList(int id, int y, int h) {
    return {id, K::DropCombo, nullptr, 197, y, 35, h, kJoinOps};
}

// The four conditions stand at y 51, 83, 116 and 150, with the three join lists between them at
// 67, 99 and 133. Some entries are only starting points: the group's title is replaced in the
// constructor, IDC_USED_BY is filled by UpdateUsedBy, and the hidden IDC_PICKER_AREA just reserves
// the place that ContentResized gives to the picker.
const ControlTemplate kControls[] = {
    LabelUpTo("Button count:", 16, 7, 74),
    EditBox(B::IDC_BUTTON_COUNT, 74, 7, 76),
    LabelUpTo("Reserved:", 160, 7, 210),
    EditBox(B::IDC_HEADER_RESERVED0, 210, 7, 18),
    EditBox(B::IDC_HEADER_RESERVED1, 228, 7, 19),
    EditBox(B::IDC_HEADER_RESERVED2, 247, 7, 19),
    EditBox(B::IDC_HEADER_RESERVED3, 266, 7, 21),
    {B::IDC_ADD_BUTTON, K::PushButton, "&Add Button", 321, 7, 50, 14},
    {B::IDC_BUTTON_GROUP, K::GroupBox, "Button 1/9", 7, 24, 398, 241},
    LabelUpTo("Button Index ID:", 16, 35, 74),
    EditBox(B::IDC_BUTTON_INDEX_ID, 74, 35, 76),
    LabelUpTo("Image Index:", 16, 51, 74),
    EditBox(B::IDC_IMAGE_INDEX, 74, 51, 76),
    LabelUpTo("Command:", 16, 67, 74),
    EditBox(B::IDC_COMMAND, 74, 67, 76),
    LabelUpTo("Operand:", 16, 83, 74),
    EditBox(B::IDC_OPERAND, 74, 83, 76),
    LabelUpTo("CMD Hotkey:", 16, 99, 74),
    EditBox(B::IDC_CMD_HOTKEY, 74, 99, 76),
    LabelUpTo("Gold:", 16, 116, 74),
    EditBox(B::IDC_GOLD, 74, 116, 76),
    LabelUpTo("Tree:", 16, 133, 74),
    EditBox(B::IDC_TREE, 74, 133, 76),
    LabelUpTo("Stone:", 16, 150, 74),
    EditBox(B::IDC_STONE, 74, 150, 76),
    LabelUpTo("CMD Info:", 16, 167, 74),
    EditBox(B::IDC_CMD_INFO, 74, 167, 205),
    LabelUpTo("Need Upgrade:", 16, 184, 74),
    EditBox(B::IDC_NEED_UPGRADE, 74, 184, 206),
    LabelUpTo("CMD Kan Info:", 16, 201, 74),
    EditBox(B::IDC_CMD_KAN_INFO, 74, 201, 206),
    LabelUpTo("Condition", 160, 35, 197),
    LabelUpTo("Value", 242, 35, 272),
    EditBox(B::IDC_CONDITION1, 160, 51, 26),
    CompareList(B::IDC_COMPARE_OP1, 51, 74),
    EditBox(B::IDC_VALUE1, 242, 51, 26),
    LabelUpTo("Operator:", 160, 67, 197),
    JoinList(B::IDC_JOIN_OP1, 67, 49),
    EditBox(B::IDC_CONDITION2, 160, 83, 26),
    CompareList(B::IDC_COMPARE_OP2, 83, 74),
    EditBox(B::IDC_VALUE2, 242, 83, 26),
    LabelUpTo("Operator:", 160, 99, 197),
    JoinList(B::IDC_JOIN_OP2, 99, 51),
    EditBox(B::IDC_CONDITION3, 160, 116, 26),
    CompareList(B::IDC_COMPARE_OP3, 116, 68),
    EditBox(B::IDC_VALUE3, 242, 116, 26),
    LabelUpTo("Operator:", 160, 133, 197),
    JoinList(B::IDC_JOIN_OP3, 133, 51),
    EditBox(B::IDC_CONDITION4, 160, 150, 26),
    CompareList(B::IDC_COMPARE_OP4, 150, 70),
    EditBox(B::IDC_VALUE4, 242, 150, 26),
    LabelUpTo("Mana Point:", 278, 35, 321),
    EditBox(B::IDC_MANA_POINT, 321, 35, 79),
    LabelUpTo("Reserved:", 278, 52, 321),
    EditBox(B::IDC_RESERVED0, 321, 52, 39),
    EditBox(B::IDC_RESERVED1, 362, 52, 38),
    LabelUpTo("UpgradeDelayTime:", 278, 68, 344),
    EditBox(B::IDC_UPGRADE_DELAY_TIME, 344, 68, 56),
    LabelUpTo("UpgradeCost:", 278, 84, 321),
    EditBox(B::IDC_UPGRADE_COST, 321, 84, 79),
    LabelUpTo("Reserved:", 278, 100, 321),
    EditBox(B::IDC_RESERVED2_0, 321, 100, 18),
    EditBox(B::IDC_RESERVED2_1, 339, 100, 19),
    EditBox(B::IDC_RESERVED2_2, 359, 100, 19),
    EditBox(B::IDC_RESERVED2_3, 379, 100, 21),
    {B::IDC_BACK, K::PushButton, "< &Back", 296, 201, 50, 14},
    {B::IDC_NEXT, K::PushButton, "&Next >", 352, 201, 50, 14},
    {B::IDC_PICKER_AREA, K::HiddenFrame, nullptr, 412, 7, 201, 258},
    {B::IDC_USED_BY, K::Label, "", 90, 222, 310, 44},
};

// The picker's placeholder ends at 412 + 201 = 613 across and 7 + 258 = 265 down, which leaves 7
// units to the page's right and bottom edges.
const PageTemplate kTemplate{134, "Button", 620, 272, "Times New Roman", 8, kControls};

// The hot key box shows the letter for 0 to 25 and "@" for -1 (no hot key); any other value
// shows as "#40", so that it never reads as a letter.
QString HotkeyText(std::int32_t hotkey) {
    // 0 gives "A", 7 gives "H" and 25 gives "Z"; 26 is the first value to take the "#" form.
    if (hotkey >= 0 && hotkey < 26) return QString(QChar(static_cast<char16_t>(u'A' + hotkey)));
    if (hotkey == -1) return QStringLiteral("@");
    return QStringLiteral("#%1").arg(hotkey);
}

// A letter is its place in the alphabet, whatever its case; "#40" is 40; anything else, or
// nothing, is -1.
std::int32_t HotkeyValue(const QString& text) {
    if (text.startsWith(u'#')) {
        bool ok = false;
        const int value = text.mid(1).toInt(&ok);
        // A lone "#" or a number too large for an int fails to convert and counts as no hot key.
        // Negative numbers pass, so -2 shown as "#-2" comes back as -2.
        return ok ? value : -1;
    }
    if (text.isEmpty()) return -1;
    const char16_t c = text[0].unicode();
    // "H" and "h" both give 7. "@" is in neither range and so reaches the final -1, which makes it
    // the counterpart of HotkeyText(-1).
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a';
    return -1;
}

// The hot key box takes one character (a letter is its hot key, anything else none) or nothing.
// A value shown as "#40" is read-only until a letter or "@" is typed over it, or it is cleared
// with Backspace or Delete.
class HotkeyBox : public QObject {
public:
    // The box is the parent and so deletes this object; the caller keeps no pointer to it.
    explicit HotkeyBox(QLineEdit* box) : QObject(box), box_(box) {
        // The longest text HotkeyText can produce, "#-2147483648", has exactly 12 characters.
        box->setMaxLength(12);
        // The first alternative admits an empty box or any single character, the second the whole
        // "#" form.
        box->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral(".?|#-?[0-9]+")), box));
        // textChanged also fires when the program sets the text, so the box locks and unlocks
        // itself as the page moves from button to button.
        QObject::connect(box, &QLineEdit::textChanged, this,
                         [box](const QString& text) { box->setReadOnly(text.startsWith(u'#')); });
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // While the box is editable, keys take their normal way through the validator; only a
        // locked box needs the handling below.
        if (event->type() != QEvent::KeyPress || !box_->isReadOnly()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // isLetter() also accepts letters outside ASCII, which HotkeyValue would turn into -1,
        // hence the limit to codes below 0x80.
        const bool takes = typed.size() == 1 && (typed[0].isLetter() || typed[0] == u'@') &&
                           typed[0].unicode() < 0x80;
        const bool clears = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
        if (!takes && !clears) return false;
        box_->setReadOnly(false);
        box_->setText(takes ? typed : QString());
        // The key is used up here; passed on, it would act a second time on the box that has just
        // been unlocked.
        return true;
    }

private:
    QLineEdit* box_;
};

}  // namespace

const PageTemplate& CButtonPro::Template() {
    return kTemplate;
}

// The pager asks for the count through a lambda, so it sees a count changed by the box or by
// OnAddButton without being told. Its second lambda loads the button before drawing the icon,
// because the icon is looked up by the image index the exchange then holds.
CButtonPro::CButtonPro(UserPrompts& prompts, QWidget* parent)
    : CPage(kTemplate, prompts, parent),
      buttons_(
          *this, {IDC_BUTTON_GROUP, IDC_BACK, IDC_NEXT, "Button", kMaxButtons, false},
          [this] { return table_->buttonCount; },
          [this] {
              ShowButton();
              DrawButtonIcon();
          }),
      facePicker_(new CGradeSelFaceView(content())),
      iconView_(new CIconView(content())) {
    // The picker notifies its parent by default, which here is content(); the picks have to reach
    // the page itself.
    facePicker_->SetNotifyWindow(this);
    iconView_->move(kIconPosition);
    // These rows belong to the table as a whole and do not depend on the current button. The lower
    // limit of 1 for the count keeps buttonCount - 1 a valid index wherever it is used below.
    exchange_.Rows<MenuTable>(
        [this] { return table_; },
        {
            {IDC_BUTTON_COUNT, &MenuTable::buttonCount, CountWithin(1, kMaxButtons)},
            {IDC_HEADER_RESERVED0, &MenuTable::reserved, 0},
            {IDC_HEADER_RESERVED1, &MenuTable::reserved, 1},
            {IDC_HEADER_RESERVED2, &MenuTable::reserved, 2},
            {IDC_HEADER_RESERVED3, &MenuTable::reserved, 3},
        });
    // The record's address is worked out anew from the pager's index, so one set of rows serves
    // every button; without a table it is null. A number after an array member selects the
    // element, so reserved2 is spread over four boxes.
    exchange_.Rows<M>([this] { return table_ ? &table_->buttons[buttons_.index()] : nullptr; },
                      {
                          {IDC_RESERVED0, &M::reserved, 0},
                          {IDC_RESERVED1, &M::reserved, 1},
                          {IDC_RESERVED2_0, &M::reserved2, 0},
                          {IDC_RESERVED2_1, &M::reserved2, 1},
                          {IDC_RESERVED2_2, &M::reserved2, 2},
                          {IDC_STONE, &M::stone},
                          {IDC_TREE, &M::tree},
                          {IDC_COMMAND, &M::command},
                          {IDC_IMAGE_INDEX, &M::imageIndex},
                          {IDC_BUTTON_INDEX_ID, &M::buttonIndexId},
                          {IDC_CONDITION1, &M::condition1},
                          {IDC_CONDITION2, &M::condition2},
                          {IDC_CONDITION3, &M::condition3},
                          {IDC_CONDITION4, &M::condition4},
                          {IDC_GOLD, &M::gold},
                          {IDC_NEED_UPGRADE, &M::needUpgrade},
                          {IDC_CMD_HOTKEY, &M::cmdHotkey, ConvertedText(HotkeyText, HotkeyValue)},
                          {IDC_CMD_INFO, &M::cmdInfo},
                          {IDC_CMD_KAN_INFO, &M::cmdKanInfo},
                          {IDC_MANA_POINT, &M::manaPoint},
                          {IDC_OPERAND, &M::operand},
                          {IDC_RESERVED2_3, &M::reserved2, 3},
                          {IDC_VALUE1, &M::value1},
                          {IDC_VALUE2, &M::value2},
                          {IDC_VALUE3, &M::value3},
                          {IDC_VALUE4, &M::value4},
                          {IDC_UPGRADE_COST, &M::upgradeCost},
                          {IDC_UPGRADE_DELAY_TIME, &M::upgradeDelayTime},
                          // The lists store their choice alone, without reading the boxes.
                          {IDC_COMPARE_OP1, &M::compareOp1, ListPosition(CompareNil)},
                          {IDC_COMPARE_OP2, &M::compareOp2, ListPosition(CompareNil)},
                          {IDC_COMPARE_OP3, &M::compareOp3, ListPosition(CompareNil)},
                          {IDC_COMPARE_OP4, &M::compareOp4, ListPosition(CompareNil)},
                          {IDC_JOIN_OP1, &M::joinOp1, ListPosition()},
                          {IDC_JOIN_OP2, &M::joinOp2, ListPosition()},
                          {IDC_JOIN_OP3, &M::joinOp3, ListPosition()},
                      });
    new HotkeyBox(Control<QLineEdit>(IDC_CMD_HOTKEY));
    // Storing the count or the image index has effects beyond its own box: the first can
    // invalidate the current index and the caption, the second changes the icon.
    exchange_.After(IDC_BUTTON_COUNT, [this] { OnButtonCount(); });
    exchange_.After(IDC_IMAGE_INDEX, [this] { DrawButtonIcon(); });
    exchange_.OnClicked(IDC_ADD_BUTTON, WhenBound([this] { OnAddButton(); }));
    // The picker gets its icons from SetIconGroups, independently of Bind, so a click can arrive
    // while there is no table to change.
    OnIconPicked([this](int iconIndex) {
        if (IsBound()) OnPick(iconIndex);
    });
    Control<QGroupBox>(IDC_BUTTON_GROUP)->setTitle(QStringLiteral("Button 1/1"));
    ContentResized();
}

void CButtonPro::ContentResized() {
    // From the placeholder's top-left to the page's right and bottom edges (the right margin as
    // the Grade page keeps it), never smaller than the placeholder.
    const QRect area = Control(IDC_PICKER_AREA)->geometry();
    // With the placeholder at x 600 and 300 wide, a content width of 1000 gives max(300, 1000 -
    // 600 - 10) = 390, while a width of 800 would give 190 and so stays at 300.
    facePicker_->setGeometry(area.x(), area.y(),
                             std::max(area.width(), content()->width() - area.x() - 10),
                             std::max(area.height(), content()->height() - area.y()));
}

// table_ is set first because everything after it reads through that pointer. The pager is reset
// before the load so that the boxes show the button its index then names, and the icon comes last
// because it depends on the loaded image index. The page keeps using the table after the call.
void CButtonPro::Bind(MenuTable* table) {
    table_ = table;
    buttons_.Reset();
    ShowButton();
    buttons_.UpdateCaption();
    DrawButtonIcon();
}

void CButtonPro::ShowButton() {
    if (table_) exchange_.LoadAndShow();
    UpdateUsedBy();
}

// text returns rich text for a button index, and the target of each link in it must be a plain
// unit number: a link to "12" calls open(12).
void CButtonPro::SetUsedBy(std::function<QString(int button)> text,
                           std::function<void(int unit)> open) {
    usedBy_ = std::move(text);
    auto* line = Control<QLabel>(IDC_USED_BY);
    line->setTextFormat(Qt::RichText);
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    line->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Without this, a second call would leave the earlier handler connected and one click would
    // run both.
    QObject::disconnect(line, &QLabel::linkActivated, nullptr, nullptr);
    connect(line, &QLabel::linkActivated, this,
            [open = std::move(open)](const QString& unit) { open(unit.toInt()); });
    UpdateUsedBy();
}

void CButtonPro::UpdateUsedBy() {
    // Worked out only for a page that is seen: it needs every unit's lists.
    if (!usedBy_ || !table_ || !isVisible()) return;
    Control<QLabel>(IDC_USED_BY)->setText(usedBy_(buttons_.index()));
}

// Makes up for the updates that UpdateUsedBy skipped while the page was hidden.
void CButtonPro::showEvent(QShowEvent* event) {
    CPage::showEvent(event);
    UpdateUsedBy();
}

void CButtonPro::SetIconGroups(const SpriteGroupList& icons) {
    iconGroups_ = icons.firstGroup;
    // The old pointers lead into the previous list. FindButtonIcon leaves them alone when it finds
    // no match, so they have to be cleared before the new list is searched.
    shownGroup_ = nullptr;
    shownFrame_ = nullptr;
    facePicker_->SetGroupList(iconGroups_);
    DrawButtonIcon();
}

// If button 9 (index 8) is current and the count drops to 5, the page moves to index 4, the last
// one still counted. The records beyond the count are not cleared.
void CButtonPro::OnButtonCount() {
    // The count was stored within 1 .. 1000; the box shows what was stored.
    if (buttons_.index() >= table_->buttonCount) buttons_.MoveTo(table_->buttonCount - 1);
    buttons_.UpdateCaption();
    exchange_.Show();
}

void CButtonPro::OnAddButton() {
    if (table_->buttonCount >= kMaxButtons) return;  // the table is full
    // Raised before the move, so that the new index is within the count: 9 buttons become 10, and
    // the page goes to index 9.
    ++table_->buttonCount;
    // The new last button shows what its record holds: the defaults, or what it held when the
    // count was lowered.
    buttons_.MoveTo(table_->buttonCount - 1);
}

// Runs inside the picker's click, since the event is sent synchronously. The value goes into the
// exchange first because DrawButtonIcon reads it back from there.
void CButtonPro::OnPick(int iconIndex) {
    exchange_.PutValue(IDC_IMAGE_INDEX, iconIndex);
    exchange_.Show();
    DrawButtonIcon();
}

// Icon indexes run on across the groups: with groups of 3 and 4 frames, number 5 is the third
// frame of the second group. The search stops at the first index not below the wanted one, so a
// negative number gives icon 0. A number past the last icon leaves the shown pair as it was.
void CButtonPro::FindButtonIcon() {
    const std::int32_t wanted = exchange_.Value(IDC_IMAGE_INDEX);
    ForEachSpriteIcon(iconGroups_, [&](int iconIndex, const SpriteGroup& g, const SpriteFrame& f) {
        if (iconIndex < wanted) return true;
        shownGroup_ = &g;
        shownFrame_ = &f;
        return false;
    });
}

// The pair may still be null, for example before an icon list is set; SetIcon then shrinks the
// view to nothing.
void CButtonPro::DrawButtonIcon() {
    FindButtonIcon();
    iconView_->SetIcon(shownGroup_, shownFrame_);
}

}  // namespace vud
