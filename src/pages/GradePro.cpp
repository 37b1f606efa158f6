/*
 * Builds a page that edits one grade of a bound character record at a time. A table of controls
 * gives the layout, and the constructor ties each edit box to a field of the grade that grades_
 * stands on. Bind sets the record and puts the selectors back, then ShowGrade loads the fields
 * into the boxes; moving to another grade runs ShowGrade again. The browse button and the face
 * picker write through the same exchange_ and then call Show, so the boxes follow the record.
 */
#include "pages/GradePro.h"

#include <QFileInfo>
#include <algorithm>

#include "data/SpriteFile.h"
#include "icons/GradeSelFaceView.h"
#include "prompts/UserPrompts.h"

namespace vud {

namespace {

using G = CGradePro;
using K = ControlKind;
using R = GradeRecord;

// A label takes its left edge, top and right end; a box takes its left edge, top and width. The
// "Image File:" label thus ends at x 80, where its box begins and runs 73 units to 153, the left
// edge of the "..." button. When a box moves, the end of its label has to move with it. The rows
// in the constructor find their boxes by these IDs.
const ControlTemplate kControls[] = {
    {G::IDC_GRADE_GROUP, K::GroupBox, "Grade 1/1", 7, 7, 324, 254},
    LabelUpTo("Image File:", 13, 17, 80),
    EditBox(G::IDC_IMAGE_FILE, 80, 17, 73),
    {G::IDC_IMAGE_FILE_BROWSE, K::PushButton, "...", 153, 17, 12, 11},
    LabelUpTo("Grade Title:", 174, 17, 246),
    EditBox(G::IDC_GRADE_TITLE, 246, 17, 76),
    LabelUpTo("Char Big Face:", 13, 34, 80),
    EditBox(G::IDC_CHAR_BIG_FACE, 80, 34, 73),
    LabelUpTo("Char Small Face:", 174, 34, 246),
    EditBox(G::IDC_CHAR_SMALL_FACE, 246, 34, 76),
    LabelUpTo("Cast Gold:", 13, 51, 80),
    EditBox(G::IDC_CAST_GOLD, 80, 51, 73),
    LabelUpTo("Cast Steel:", 174, 51, 246),
    EditBox(G::IDC_CAST_STEEL, 246, 51, 76),
    LabelUpTo("Cast Mana:", 13, 67, 80),
    EditBox(G::IDC_CAST_MANA, 80, 67, 73),
    LabelUpTo("Cast Time:", 174, 67, 246),
    EditBox(G::IDC_CAST_TIME, 246, 67, 76),
    LabelUpTo("A.I Type", 13, 82, 80),
    EditBox(G::IDC_AI_TYPE, 80, 82, 73),
    LabelUpTo("Hit Point:", 174, 82, 246),
    EditBox(G::IDC_HIT_POINT, 246, 82, 76),
    LabelUpTo("Visible Point:", 13, 99, 80),
    EditBox(G::IDC_VISIBLE_POINT, 80, 99, 73),
    LabelUpTo("Move Speed::", 174, 99, 246),
    EditBox(G::IDC_MOVE_SPEED, 246, 99, 76),
    LabelUpTo("Ground Attack Point:", 13, 115, 80),
    EditBox(G::IDC_GROUND_ATTACK_POINT0, 80, 115, 15),
    EditBox(G::IDC_GROUND_ATTACK_POINT1, 97, 115, 15),
    EditBox(G::IDC_GROUND_ATTACK_POINT2, 115, 115, 15),
    EditBox(G::IDC_GROUND_ATTACK_POINT3, 133, 115, 15),
    LabelUpTo("Fly Attack Point:", 174, 115, 246),
    EditBox(G::IDC_FLY_ATTACK_POINT0, 246, 115, 16),
    EditBox(G::IDC_FLY_ATTACK_POINT1, 264, 115, 16),
    EditBox(G::IDC_FLY_ATTACK_POINT2, 282, 115, 16),
    EditBox(G::IDC_FLY_ATTACK_POINT3, 300, 115, 16),
    LabelUpTo("First Ground Attack Delay:", 13, 131, 99),
    EditBox(G::IDC_FIRST_GROUND_ATTACK_DELAY, 99, 131, 54),
    LabelUpTo("First Fly Attack Delay:", 174, 131, 246),
    EditBox(G::IDC_FIRST_FLY_ATTACK_DELAY, 246, 131, 76),
    LabelUpTo("Ground Attack Delay:", 13, 147, 80),
    EditBox(G::IDC_GROUND_ATTACK_DELAY, 80, 147, 73),
    LabelUpTo("Fly Attack Delay:", 174, 147, 246),
    EditBox(G::IDC_FLY_ATTACK_DELAY, 246, 147, 76),
    LabelUpTo("Ground Attack Range:", 13, 163, 81),
    EditBox(G::IDC_GROUND_ATTACK_RANGE, 81, 163, 72),
    LabelUpTo("Fly Attack Range:", 175, 163, 247),
    EditBox(G::IDC_FLY_ATTACK_RANGE, 247, 163, 76),
    LabelUpTo("Armor Class:", 15, 180, 80),
    EditBox(G::IDC_ARMOR_CLASS0, 80, 180, 16),
    EditBox(G::IDC_ARMOR_CLASS1, 98, 180, 16),
    EditBox(G::IDC_ARMOR_CLASS2, 116, 180, 16),
    EditBox(G::IDC_ARMOR_CLASS3, 134, 180, 16),
    LabelUpTo("Defence Point:", 175, 179, 247),
    EditBox(G::IDC_DEFENCE_POINT, 247, 179, 76),
    LabelUpTo("Defence Time:", 15, 195, 80),
    EditBox(G::IDC_DEFENCE_TIME, 80, 197, 73),
    LabelUpTo("Damage Recharge:", 175, 195, 247),
    EditBox(G::IDC_DAMAGE_RECHARGE, 247, 195, 76),
    LabelUpTo("Mana Point:", 15, 211, 80),
    EditBox(G::IDC_MANA_POINT, 80, 212, 73),
    LabelUpTo("Mana Recharge:", 175, 211, 247),
    EditBox(G::IDC_MANA_RECHARGE, 247, 211, 76),
    LabelUpTo("Reserved:", 15, 228, 81),
    EditBox(G::IDC_RESERVED, 81, 228, 44),
    {G::IDC_RESERVED_POSITION, K::Label, "00", 131, 228, 9, 8},
    {G::IDC_RESERVED_SPIN, K::Spin, nullptr, 143, 227, 11, 13},
    LabelUpTo("Speed:", 175, 228, 247),
    EditBox(G::IDC_SPEED, 247, 228, 49),
    {G::IDC_SPEED_POSITION, K::Label, "00", 303, 228, 9, 8},
    {G::IDC_SPEED_SPIN, K::Spin, nullptr, 313, 228, 11, 12},
    LabelUpTo("Check Ground Attack Range:", 15, 245, 107),
    EditBox(G::IDC_CHECK_GROUND_ATTACK_RANGE, 107, 245, 48),
    LabelUpTo("Create base mana %:", 175, 246, 255),
    EditBox(G::IDC_CREATE_BASE_MANA_PERCENT, 255, 246, 68),
    {G::IDC_BACK, K::PushButton, "< &Back", 174, 266, 50, 12},
    {G::IDC_NEXT, K::PushButton, "Next >", 246, 266, 50, 12},
    {G::IDC_PICKER_AREA, K::HiddenFrame, nullptr, 336, 7, 268, 271},
};

// The size leaves a margin of 7 beyond the picker area: 336 + 268 = 604 of 611 across, and 7 + 271
// = 278 of 285 down.
const PageTemplate kTemplate{132, "Grade", 611, 285, "Times New Roman", 8, kControls};

// Two semicolons divide the filters, as Qt's file dialogs expect. The text is partly Korean and is
// read with QString::fromUtf8, so these literals must be compiled as UTF-8.
constexpr char kImageFileFilter[] = "Building 화일 (*.bpt);;Unit 화일 (*.upt);;모든화일 (*)";
constexpr char kNameTooLongMessage[] = "\"%1\" 화일 이름이 너무 길어요.";

}  // namespace

const PageTemplate& CGradePro::Template() {
    return kTemplate;
}

// The grade count is read from the record when it is asked for, so that callback needs a bound
// record. The selectors take their first number and their number of entries: 0 and 10 cover
// reserved[0 .. 9], 0 and 30 cover speed[0 .. 29].
CGradePro::CGradePro(UserPrompts& prompts, QWidget* parent)
    : CPage(kTemplate, prompts, parent),
      grades_(
          *this, {IDC_GRADE_GROUP, IDC_BACK, IDC_NEXT, "Grade", kMaxGrades, true},
          [this] { return record_->numberOfGrade; }, [this] { ShowGrade(); }),
      reserved_(*this, IDC_RESERVED_SPIN, IDC_RESERVED_POSITION, 0, 10),
      speed_(*this, IDC_SPEED_SPIN, IDC_SPEED_POSITION, 0, 30),
      facePicker_(new CGradeSelFaceView(content())) {
    facePicker_->SetNotifyWindow(this);
    // A callback looks up the grade, since record_ is still null while the page is built and the
    // index changes later. A row with a number is tied to that one array element, so the four
    // armor boxes show armorClass[0 .. 3] side by side. A row with a selector uses the element the
    // selector stands on, so one box serves all ten reserved values.
    exchange_.Rows<R>([this] { return record_ ? &record_->grades[grades_.index()] : nullptr; },
                      {
                          {IDC_IMAGE_FILE, &R::imageFile},
                          {IDC_GRADE_TITLE, &R::gradeTitle},
                          {IDC_CHAR_BIG_FACE, &R::charBigFace},
                          {IDC_CHAR_SMALL_FACE, &R::charSmallFace},
                          {IDC_CAST_TIME, &R::castTime},
                          {IDC_AI_TYPE, &R::aiType},
                          {IDC_HIT_POINT, &R::hitPoint},
                          {IDC_VISIBLE_POINT, &R::visiblePoint},
                          {IDC_ARMOR_CLASS0, &R::armorClass, 0},
                          {IDC_DEFENCE_POINT, &R::defencePoint},
                          {IDC_DEFENCE_TIME, &R::defenceTime},
                          {IDC_MANA_POINT, &R::manaPoint},
                          {IDC_MANA_RECHARGE, &R::manaRecharge},
                          {IDC_RESERVED, &R::reserved, reserved_},
                          {IDC_SPEED, &R::speed, speed_},
                          {IDC_MOVE_SPEED, &R::moveSpeed},
                          {IDC_DAMAGE_RECHARGE, &R::damageRecharge},
                          {IDC_CAST_GOLD, &R::castGold},
                          {IDC_CAST_MANA, &R::castMana},
                          {IDC_CAST_STEEL, &R::castSteel},
                          {IDC_CREATE_BASE_MANA_PERCENT, &R::createBaseManaPercent},
                          {IDC_CHECK_GROUND_ATTACK_RANGE, &R::checkGroundAttackRange},
                          {IDC_FLY_ATTACK_POINT0, &R::flyAttackPoint, 0},
                          {IDC_FLY_ATTACK_RANGE, &R::flyAttackRange},
                          {IDC_GROUND_ATTACK_RANGE, &R::groundAttackRange},
                          {IDC_GROUND_ATTACK_POINT0, &R::groundAttackPoint, 0},
                          {IDC_FIRST_FLY_ATTACK_DELAY, &R::firstFlyAttackDelay},
                          {IDC_FIRST_GROUND_ATTACK_DELAY, &R::firstGroundAttackDelay},
                          {IDC_FLY_ATTACK_DELAY, &R::flyAttackDelay},
                          {IDC_GROUND_ATTACK_DELAY, &R::groundAttackDelay},
                          {IDC_ARMOR_CLASS1, &R::armorClass, 1},
                          {IDC_ARMOR_CLASS2, &R::armorClass, 2},
                          {IDC_ARMOR_CLASS3, &R::armorClass, 3},
                          {IDC_FLY_ATTACK_POINT1, &R::flyAttackPoint, 1},
                          {IDC_FLY_ATTACK_POINT2, &R::flyAttackPoint, 2},
                          {IDC_FLY_ATTACK_POINT3, &R::flyAttackPoint, 3},
                          {IDC_GROUND_ATTACK_POINT1, &R::groundAttackPoint, 1},
                          {IDC_GROUND_ATTACK_POINT2, &R::groundAttackPoint, 2},
                          {IDC_GROUND_ATTACK_POINT3, &R::groundAttackPoint, 3},
                      });
    // These arrays have a fixed size, so the last index is set once here and not in Bind.
    reserved_.SetLast(9);
    speed_.SetLast(29);
    exchange_.OnClicked(IDC_IMAGE_FILE_BROWSE, WhenBound([this] { OnImageFile(); }));
    // OnPick writes to the current grade and has no check of its own, so a pick that comes before
    // Bind is dropped here.
    OnIconPicked([this](int iconIndex) {
        if (IsBound()) OnPick(iconIndex);
    });
    PlaceFacePicker();
}

// Keeps the pointer, not a copy: edits go into the caller's record, which must outlive the
// binding. record_ is set first because the callbacks of grades_ read it. The selectors go back
// before ShowGrade so that the load does not use positions left from the previous record.
void CGradePro::Bind(CharacterRecord* record) {
    record_ = record;
    grades_.Reset();
    reserved_.Reset();
    speed_.Reset();
    ShowGrade();
}

// Also the callback of grades_, so it must work from the current index alone and take no argument.
void CGradePro::ShowGrade() {
    if (record_) exchange_.LoadAndShow();
}

// The groups are not copied here, so they must stay alive while the picker uses them.
void CGradePro::SetIconGroups(const SpriteGroupList& icons) {
    iconGroups_ = icons.firstGroup;
    facePicker_->SetGroupList(iconGroups_);
}

// Stores the bare file name: choosing /units/knight.upt puts knight.upt in the grade, without its
// folder.
void CGradePro::OnImageFile() {
    const std::optional<QString> path =
        prompts_.OpenFileName(this, QString::fromUtf8(kImageFileFilter));
    if (!path) return;
    const QString name = QFileInfo(*path).fileName();
    // False is taken to mean that the name is too long for the field. The user is told, and the
    // boxes are not refreshed.
    if (!exchange_.PutText(IDC_IMAGE_FILE, name)) {
        prompts_.Message(this, QString::fromUtf8(kNameTooLongMessage).arg(name));
        return;
    }
    exchange_.Show();
}

// Both values are written before the single Show, so a pick of 12 appears as 12 in both boxes
// together.
void CGradePro::OnPick(int iconIndex) {
    exchange_.PutValue(IDC_CHAR_BIG_FACE, iconIndex);
    exchange_.PutValue(IDC_CHAR_SMALL_FACE, iconIndex);
    exchange_.Show();
}

void CGradePro::ContentResized() {
    PlaceFacePicker();
}

// The picker takes the space right of x 500, less 10 at the right edge: content 900 wide gives it
// 390, ending at 890. Content narrower than 510 would give a negative width, so both sizes stop at
// 0. It is raised to stay above sibling widgets it overlaps.
void CGradePro::PlaceFacePicker() {
    facePicker_->setGeometry(500, 10, std::max(0, content()->width() - 510),
                             std::max(0, content()->height() - 10));
    facePicker_->raise();
}

}  // namespace vud
