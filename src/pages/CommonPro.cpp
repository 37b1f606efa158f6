#include "pages/CommonPro.h"

#include <QComboBox>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "core/GameNames.h"

namespace vud {

namespace {

using C = CCommonPro;
using K = ControlKind;
using R = CharacterRecord;

constexpr const char* kNations[] = {"Human", "Devil", "Neutral", "Hero", "Misc", "Resource"};
constexpr const char* kObjectStyles[] = {"Character", "Building"};
constexpr const char* kLayers[] = {"Ground", "Sky", "Middle"};
constexpr const char* kAttackStyles[] = {"Ground", "Sky", "All", "NIL"};
constexpr const char* kBooleans[] = {"FALSE", "TRUE"};

constexpr int kLeftLabel = 60, kRightLabel = 231;
constexpr int kLeftWidth = 82, kRightWidth = 60;

// Labels sit on the row of their control, two units lower so the texts line up.
constexpr ControlTemplate Left(const char* text, int y) {
    return {kNoControlId, K::Label, text, kLeftLabel, y + 2, kLeftWidth, 8};
}
constexpr ControlTemplate Right(const char* text, int y) {
    return {kNoControlId, K::Label, text, kRightLabel, y + 2, kRightWidth, 8};
}
// reserved[i]: two rows of eight boxes.
constexpr ControlTemplate Reserved(int i) {
    return {C::kReservedIds[i], K::Edit, nullptr, 143 + 34 * (i % 8), i < 8 ? 207 : 224, 34, 12};
}

const ControlTemplate kControls[] = {
    Left("Character ID:", 7),
    {C::IDC_CHARACTER_ID, K::DropList, nullptr, 143, 7, 187, 270, kCharacterIdNames},
    Left("Character Name:", 22),
    {C::IDC_CHARACTER_NAME, K::Edit, nullptr, 143, 22, 130, 12},
    Left("Char Han Name:", 37),
    {C::IDC_HAN_NAME, K::Edit, nullptr, 143, 37, 130, 12},
    Left("Char Kan Name:", 52),
    {C::IDC_KAN_NAME, K::Edit, nullptr, 143, 52, 130, 12},
    Left("Nation:", 67),
    {C::IDC_NATION, K::DropCombo, nullptr, 143, 67, 62, 68, kNations},
    Right("Number Of Level:", 67),
    {C::IDC_NUMBER_OF_LEVEL, K::Edit, nullptr, 293, 67, 62, 12},
    Left("Number Of Grade:", 82),
    {C::IDC_NUMBER_OF_GRADE, K::Edit, nullptr, 143, 82, 62, 12},
    Right("Object Style:", 82),
    {C::IDC_OBJECT_STYLE, K::DropList, nullptr, 293, 82, 62, 67, kObjectStyles},
    Left("Power Gage:", 98),
    {C::IDC_POWER_GAGE, K::Edit, nullptr, 143, 98, 62, 12},
    Right("Power Gage Delta:", 98),
    {C::IDC_POWER_GAGE_DELTA, K::Edit, nullptr, 293, 98, 62, 12},
    Left("Object Style:", 113),
    {C::IDC_OBJECT_STYLE_LAYER, K::DropList, nullptr, 143, 113, 62, 39, kLayers},
    Right("Attack Style:", 113),
    {C::IDC_ATTACK_STYLE, K::DropList, nullptr, 293, 113, 62, 74, kAttackStyles},
    Left("Use mana flag:", 129),
    {C::IDC_USE_MANA_FLAG, K::DropList, nullptr, 143, 129, 62, 71, kBooleans},
    Right("Farm Num:", 129),
    {C::IDC_FARM_NUM, K::Edit, nullptr, 293, 129, 62, 12},
    Left("Load:", 144),
    {C::IDC_LOAD, K::Edit, nullptr, 143, 144, 62, 12},
    Left("Reserved:", 207),
    Reserved(0),
    Reserved(1),
    Reserved(2),
    Reserved(3),
    Reserved(4),
    Reserved(5),
    Reserved(6),
    Reserved(7),
    Reserved(8),
    Reserved(9),
    Reserved(10),
    Reserved(11),
    Reserved(12),
    Reserved(13),
    Reserved(14),
    Reserved(15),
};

const PageTemplate kTemplate{131, "Common", 463, 247, "Times New Roman", 8, kControls};

// The reserved values in exchange order.
constexpr int kReservedOrder[] = {0, 1, 2, 9, 10, 11, 12, 13, 14, 15, 3, 4, 5, 6, 7, 8};

}  // namespace

const PageTemplate& CCommonPro::Template() {
    return kTemplate;
}

CCommonPro::CCommonPro(UserPrompts& prompts, QWidget* parent) : CPage(kTemplate, prompts, parent) {
    const auto record = [this] { return record_; };
    // The two connected name boxes follow the name, before any integer box, so a bad integer
    // never keeps them from being read. Counts are stored within what the record has room for;
    // the box keeps what was typed.
    exchange_.Rows<R>(record,
                      {
                          {IDC_CHARACTER_NAME, &R::characterName},
                          {IDC_HAN_NAME, &R::charHanName},
                          {IDC_KAN_NAME, &R::charKanName},
                          {IDC_NUMBER_OF_GRADE, &R::numberOfGrade, CountWithin(1, kMaxGrades)},
                          {IDC_NUMBER_OF_LEVEL, &R::numberOfLevel, CountWithin(1, kMaxLevels)},
                          {IDC_POWER_GAGE, &R::powerGage},
                          {IDC_POWER_GAGE_DELTA, &R::powerGageDelta},
                      });
    for (int i : kReservedOrder) exchange_.Rows<R>(record, {{kReservedIds[i], &R::reserved, i}});
    exchange_.Rows<R>(record, {
                                  {IDC_FARM_NUM, &R::farmNum},
                                  {IDC_LOAD, &R::load},
                                  {IDC_CHARACTER_ID, &R::characterId, ListPosition()},
                                  {IDC_NATION, &R::nation, ListPosition().ReadingBoxesFirst()},
                                  {IDC_OBJECT_STYLE, &R::objectStyle, ListPosition()},
                                  {IDC_OBJECT_STYLE_LAYER, &R::objectStyleLayer, ListPosition()},
                                  {IDC_ATTACK_STYLE, &R::attackStyle, ListPosition()},
                                  {IDC_USE_MANA_FLAG, &R::useManaFlag, ListPosition()},
                              });
    exchange_.After(IDC_CHARACTER_ID, [this] { OnCharacterIdStored(); });
}

void CCommonPro::Bind(CharacterRecord* record) {
    record_ = record;
    exchange_.LoadAndShow();
}

void CCommonPro::OnCharacterIdStored() {
    // The new ID switches units; the page then shows what the record holds (the previous unit's
    // values when the new unit has no file; the current unit, ID included, when the switch was
    // refused because the current unit could not be saved).
    if (mainWindow_) mainWindow_->SwitchUnit(record_->characterId);
    exchange_.LoadAndShow();
}

void CCommonPro::wheelEvent(QWheelEvent* event) {
    event->accept();
    const int notches = wheelNotches_.Add(*event);
    // Toward the user (negative) the next ID, away from the user the previous one.
    const int step = notches < 0 ? 1 : -1;
    auto* ids = Control<QComboBox>(IDC_CHARACTER_ID);
    for (int i = 0; i < std::abs(notches); ++i) {
        const int next = std::clamp(ids->currentIndex() + step, 0, kCharacterIdCount - 1);
        ids->setCurrentIndex(next);
        exchange_.Notify(IDC_CHARACTER_ID);
        if (ids->currentIndex() != next) break;  // the switch was refused: the list went back
    }
}

}  // namespace vud
