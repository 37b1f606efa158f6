#include "pages/GradePro.h"

#include <QFileInfo>
#include <algorithm>

#include "data/SpriteFile.h"
#include "icons/GradeSelFaceView.h"
#include "pages/UserPrompts.h"

namespace vud {

namespace {

using G = CGradePro;
using K = ControlKind;
using R = GradeRecord;

// A label from its place up to the control it names.
constexpr ControlTemplate Label(const char* text, int x, int y, int controlX) {
    return {kNoControlId, K::Label, text, x, y, controlX - x - 1, 8};
}
constexpr ControlTemplate Edit(int id, int x, int y, int w) {
    return {id, K::Edit, nullptr, x, y, w, 12};
}

const ControlTemplate kControls[] = {
    {G::IDC_GRADE_GROUP, K::GroupBox, "Grade 1/1", 7, 7, 324, 254},
    Label("Image File:", 13, 17, 80),
    Edit(G::IDC_IMAGE_FILE, 80, 17, 73),
    {G::IDC_IMAGE_FILE_BROWSE, K::PushButton, "...", 153, 17, 12, 11},
    Label("Grade Title:", 174, 17, 246),
    Edit(G::IDC_GRADE_TITLE, 246, 17, 76),
    Label("Char Big Face:", 13, 34, 80),
    Edit(G::IDC_CHAR_BIG_FACE, 80, 34, 73),
    Label("Char Small Face:", 174, 34, 246),
    Edit(G::IDC_CHAR_SMALL_FACE, 246, 34, 76),
    Label("Cast Gold:", 13, 51, 80),
    Edit(G::IDC_CAST_GOLD, 80, 51, 73),
    Label("Cast Steel:", 174, 51, 246),
    Edit(G::IDC_CAST_STEEL, 246, 51, 76),
    Label("Cast Mana:", 13, 67, 80),
    Edit(G::IDC_CAST_MANA, 80, 67, 73),
    Label("Cast Time:", 174, 67, 246),
    Edit(G::IDC_CAST_TIME, 246, 67, 76),
    Label("A.I Type", 13, 82, 80),
    Edit(G::IDC_AI_TYPE, 80, 82, 73),
    Label("Hit Point:", 174, 82, 246),
    Edit(G::IDC_HIT_POINT, 246, 82, 76),
    Label("Visible Point:", 13, 99, 80),
    Edit(G::IDC_VISIBLE_POINT, 80, 99, 73),
    Label("Move Speed::", 174, 99, 246),
    Edit(G::IDC_MOVE_SPEED, 246, 99, 76),
    Label("Ground Attack Point:", 13, 115, 80),
    Edit(G::IDC_GROUND_ATTACK_POINT0, 80, 115, 15),
    Edit(G::IDC_GROUND_ATTACK_POINT1, 97, 115, 15),
    Edit(G::IDC_GROUND_ATTACK_POINT2, 115, 115, 15),
    Edit(G::IDC_GROUND_ATTACK_POINT3, 133, 115, 15),
    Label("Fly Attack Point:", 174, 115, 246),
    Edit(G::IDC_FLY_ATTACK_POINT0, 246, 115, 16),
    Edit(G::IDC_FLY_ATTACK_POINT1, 264, 115, 16),
    Edit(G::IDC_FLY_ATTACK_POINT2, 282, 115, 16),
    Edit(G::IDC_FLY_ATTACK_POINT3, 300, 115, 16),
    Label("First Ground Attack Delay:", 13, 131, 99),
    Edit(G::IDC_FIRST_GROUND_ATTACK_DELAY, 99, 131, 54),
    Label("First Fly Attack Delay:", 174, 131, 246),
    Edit(G::IDC_FIRST_FLY_ATTACK_DELAY, 246, 131, 76),
    Label("Ground Attack Delay:", 13, 147, 80),
    Edit(G::IDC_GROUND_ATTACK_DELAY, 80, 147, 73),
    Label("Fly Attack Delay:", 174, 147, 246),
    Edit(G::IDC_FLY_ATTACK_DELAY, 246, 147, 76),
    Label("Ground Attack Range:", 13, 163, 81),
    Edit(G::IDC_GROUND_ATTACK_RANGE, 81, 163, 72),
    Label("Fly Attack Range:", 175, 163, 247),
    Edit(G::IDC_FLY_ATTACK_RANGE, 247, 163, 76),
    Label("Armor Class:", 15, 180, 80),
    Edit(G::IDC_ARMOR_CLASS0, 80, 180, 16),
    Edit(G::IDC_ARMOR_CLASS1, 98, 180, 16),
    Edit(G::IDC_ARMOR_CLASS2, 116, 180, 16),
    Edit(G::IDC_ARMOR_CLASS3, 134, 180, 16),
    Label("Defence Point:", 175, 179, 247),
    Edit(G::IDC_DEFENCE_POINT, 247, 179, 76),
    Label("Defence Time:", 15, 195, 80),
    Edit(G::IDC_DEFENCE_TIME, 80, 197, 73),
    Label("Damage Recharge:", 175, 195, 247),
    Edit(G::IDC_DAMAGE_RECHARGE, 247, 195, 76),
    Label("Mana Point:", 15, 211, 80),
    Edit(G::IDC_MANA_POINT, 80, 212, 73),
    Label("Mana Recharge:", 175, 211, 247),
    Edit(G::IDC_MANA_RECHARGE, 247, 211, 76),
    Label("Reserved:", 15, 228, 81),
    Edit(G::IDC_RESERVED, 81, 228, 44),
    {G::IDC_RESERVED_POSITION, K::Label, "00", 131, 228, 9, 8},
    {G::IDC_RESERVED_SPIN, K::Spin, nullptr, 143, 227, 11, 13},
    Label("Speed:", 175, 228, 247),
    Edit(G::IDC_SPEED, 247, 228, 49),
    {G::IDC_SPEED_POSITION, K::Label, "00", 303, 228, 9, 8},
    {G::IDC_SPEED_SPIN, K::Spin, nullptr, 313, 228, 11, 12},
    Label("Check Ground Attack Range:", 15, 245, 107),
    Edit(G::IDC_CHECK_GROUND_ATTACK_RANGE, 107, 245, 48),
    Label("Create base mana %:", 175, 246, 255),
    Edit(G::IDC_CREATE_BASE_MANA_PERCENT, 255, 246, 68),
    {G::IDC_BACK, K::PushButton, "< &Back", 174, 266, 50, 12},
    {G::IDC_NEXT, K::PushButton, "Next >", 246, 266, 50, 12},
    {G::IDC_PICKER_AREA, K::HiddenFrame, nullptr, 336, 7, 268, 271},
};

const PageTemplate kTemplate{132, "Grade", 611, 285, "Times New Roman", 8, kControls};

constexpr char kImageFileFilter[] = "Building 화일 (*.bpt);;Unit 화일 (*.upt);;모든화일 (*)";
constexpr char kNameTooLongMessage[] = "\"%1\" 화일 이름이 너무 길어요.";

}  // namespace

CGradePro::CGradePro(UserPrompts& prompts, QWidget* parent)
    : CPage(kTemplate, prompts, parent),
      grades_(
          *this, {IDC_GRADE_GROUP, IDC_BACK, IDC_NEXT, "Grade", kMaxGrades, true},
          [this] { return record_->numberOfGrade; }, [this] { ShowGrade(); }),
      reserved_(*this, IDC_RESERVED_SPIN, IDC_RESERVED_POSITION, 0, 10),
      speed_(*this, IDC_SPEED_SPIN, IDC_SPEED_POSITION, 0, 30),
      facePicker_(new CGradeSelFaceView(this)) {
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
    reserved_.SetLast(9);
    speed_.SetLast(29);
    exchange_.OnClicked(IDC_IMAGE_FILE_BROWSE, WhenBound([this] { OnImageFile(); }));
    OnIconPicked([this](int iconIndex) {
        if (IsBound()) OnPick(iconIndex);
    });
    PlaceFacePicker();
}

void CGradePro::Bind(CharacterRecord* record) {
    record_ = record;
    grades_.Reset();
    reserved_.Reset();
    speed_.Reset();
    ShowGrade();
}

void CGradePro::ShowGrade() {
    if (record_) exchange_.LoadAndShow();
}

void CGradePro::SetIconGroups(const SpriteGroupList& icons) {
    iconGroups_ = icons.firstGroup;
    facePicker_->SetGroupList(iconGroups_);
}

void CGradePro::OnImageFile() {
    const std::optional<QString> path =
        prompts_.OpenFileName(this, QString::fromUtf8(kImageFileFilter));
    if (!path) return;
    const QString name = QFileInfo(*path).fileName();
    if (!exchange_.PutText(IDC_IMAGE_FILE, name)) {
        prompts_.Message(this, QString::fromUtf8(kNameTooLongMessage).arg(name));
        return;
    }
    exchange_.Show();
}

void CGradePro::OnPick(int iconIndex) {
    exchange_.PutValue(IDC_CHAR_BIG_FACE, iconIndex);
    exchange_.PutValue(IDC_CHAR_SMALL_FACE, iconIndex);
    exchange_.Show();
}

void CGradePro::resizeEvent(QResizeEvent* event) {
    CPage::resizeEvent(event);
    PlaceFacePicker();
}

void CGradePro::PlaceFacePicker() {
    facePicker_->setGeometry(500, 10, std::max(0, width() - 510), std::max(0, height() - 10));
    facePicker_->raise();
}

}  // namespace vud
