#include "pages/CommonPro.h"

#include <QComboBox>
#include <QWheelEvent>
#include <algorithm>

#include "core/GameNames.h"
#include "data/Cp949.h"

namespace vud {

namespace {

using K = ControlKind;

constexpr const char* kNations[] = {"Human", "Devil", "Neutral", "Hero", "Misc", "Resource"};
constexpr const char* kObjectStyles[] = {"Character", "Building"};
constexpr const char* kLayers[] = {"Ground", "Sky", "Middle"};
constexpr const char* kAttackStyles[] = {"Ground", "Sky", "All", "NIL"};
constexpr const char* kBooleans[] = {"FALSE", "TRUE"};

constexpr int kLeftLabel = 60, kRightLabel = 231;
constexpr int kLeftWidth = 82, kRightWidth = 60;
constexpr int kNameBytes = sizeof(CharacterRecord::characterName) - 1;

// Labels sit on the row of their control, two units lower so the texts line up.
constexpr ControlTemplate Left(const char* text, int y) {
    return {kNoControlId, K::Label, text, kLeftLabel, y + 2, kLeftWidth, 8};
}
constexpr ControlTemplate Right(const char* text, int y) {
    return {kNoControlId, K::Label, text, kRightLabel, y + 2, kRightWidth, 8};
}
constexpr ControlTemplate Reserved(int id, int column, int y) {
    return {id, K::Edit, nullptr, 143 + 34 * column, y, 34, 12};
}

const ControlTemplate kControls[] = {
    Left("Character ID:", 7),
    {1045, K::DropList, nullptr, 143, 7, 187, 270, kCharacterIdNames},
    Left("Character Name:", 22),
    {1046, K::Edit, nullptr, 143, 22, 130, 12, {}, kNameBytes},
    Left("Char Han Name:", 37),
    {1047, K::Edit, nullptr, 143, 37, 130, 12, {}, kNameBytes},
    Left("Char Kan Name:", 52),
    {1048, K::Edit, nullptr, 143, 52, 130, 12, {}, kNameBytes},
    Left("Nation:", 67),
    {1049, K::DropCombo, nullptr, 143, 67, 62, 68, kNations},
    Right("Number Of Level:", 67),
    {1051, K::Edit, nullptr, 293, 67, 62, 12},
    Left("Number Of Grade:", 82),
    {1050, K::Edit, nullptr, 143, 82, 62, 12},
    Right("Object Style:", 82),
    {1013, K::DropList, nullptr, 293, 82, 62, 67, kObjectStyles},
    Left("Power Gage:", 98),
    {1052, K::Edit, nullptr, 143, 98, 62, 12},
    Right("Power Gage Delta:", 98),
    {1053, K::Edit, nullptr, 293, 98, 62, 12},
    Left("Object Style:", 113),
    {1054, K::DropList, nullptr, 143, 113, 62, 39, kLayers},
    Right("Attack Style:", 113),
    {1055, K::DropList, nullptr, 293, 113, 62, 74, kAttackStyles},
    Left("Use mana flag:", 129),
    {1002, K::DropList, nullptr, 143, 129, 62, 71, kBooleans},
    Right("Farm Num:", 129),
    {1021, K::Edit, nullptr, 293, 129, 62, 12},
    Left("Load:", 144),
    {1022, K::Edit, nullptr, 143, 144, 62, 12},
    Left("Reserved:", 207),
    Reserved(1003, 0, 207),
    Reserved(1005, 1, 207),
    Reserved(1006, 2, 207),
    Reserved(1007, 3, 207),
    Reserved(1008, 4, 207),
    Reserved(1009, 5, 207),
    Reserved(1010, 6, 207),
    Reserved(1011, 7, 207),
    Reserved(1004, 0, 224),
    Reserved(1012, 1, 224),
    Reserved(1014, 2, 224),
    Reserved(1015, 3, 224),
    Reserved(1016, 4, 224),
    Reserved(1017, 5, 224),
    Reserved(1018, 6, 224),
    Reserved(1019, 7, 224),
};

const PageTemplate kTemplate{131, "Common", 463, 247, "Times New Roman", 8, kControls};

// The counts of grades and levels the record has room for.
std::int32_t ClampCount(std::int32_t value, std::int32_t capacity) {
    return std::clamp(value, 1, capacity);
}

}  // namespace

const PageTemplate& CommonPageTemplate() {
    return kTemplate;
}

CCommonPro::CCommonPro(UserPrompts& prompts, QWidget* parent)
    : CPage(kTemplate, prompts, parent),
      characterIdList_(Control<QComboBox>(IDC_CHARACTER_ID)),
      nationList_(Control<QComboBox>(IDC_NATION)),
      objectStyleList_(Control<QComboBox>(IDC_OBJECT_STYLE)),
      objectStyleLayerList_(Control<QComboBox>(IDC_OBJECT_STYLE_LAYER)),
      attackStyleList_(Control<QComboBox>(IDC_ATTACK_STYLE)),
      useManaFlagList_(Control<QComboBox>(IDC_USE_MANA_FLAG)) {
    // Exchange order. The two connected name boxes follow the name, before any integer box, so a
    // bad integer never keeps them from being read.
    exchange_.Text(IDC_CHARACTER_NAME, &name_);
    exchange_.Text(IDC_HAN_NAME, &hanName_);
    exchange_.Text(IDC_KAN_NAME, &kanName_);
    exchange_.Int(IDC_NUMBER_OF_GRADE, &numberOfGrade_);
    exchange_.Int(IDC_NUMBER_OF_LEVEL, &numberOfLevel_);
    exchange_.Int(IDC_POWER_GAGE, &powerGage_);
    exchange_.Int(IDC_POWER_GAGE_DELTA, &powerGageDelta_);
    for (int i : {0, 1, 2, 9, 10, 11, 12, 13, 14, 15, 3, 4, 5, 6, 7, 8}) {
        exchange_.Int(kReservedIds[i], &reserved_[i]);
    }
    exchange_.Int(IDC_FARM_NUM, &farmNum_);
    exchange_.Int(IDC_LOAD, &load_);

    exchange_.OnSelection(IDC_CHARACTER_ID, Bound([this] { OnCharacterIdChanged(); }));
    exchange_.OnTextChanged(IDC_CHARACTER_NAME, Bound([this] {
                                OnNameChanged(record_->characterName, sizeof record_->characterName,
                                              name_);
                            }));
    exchange_.OnTextChanged(IDC_HAN_NAME, Bound([this] {
                                OnNameChanged(record_->charHanName, sizeof record_->charHanName,
                                              hanName_);
                            }));
    exchange_.OnTextChanged(IDC_KAN_NAME, Bound([this] {
                                OnNameChanged(record_->charKanName, sizeof record_->charKanName,
                                              kanName_);
                            }));
    exchange_.OnSelection(IDC_NATION, Bound([this] {
                              exchange_.Read();
                              record_->nation = nationList_->currentIndex();
                          }));
    // Counts outside 1 .. capacity are stored at the nearest end; the box keeps what was typed.
    exchange_.OnTextChanged(IDC_NUMBER_OF_GRADE, Bound([this] {
                                exchange_.Read();
                                numberOfGrade_ = ClampCount(numberOfGrade_, kMaxGrades);
                                record_->numberOfGrade = numberOfGrade_;
                            }));
    exchange_.OnTextChanged(IDC_NUMBER_OF_LEVEL, Bound([this] {
                                exchange_.Read();
                                numberOfLevel_ = ClampCount(numberOfLevel_, kMaxLevels);
                                record_->numberOfLevel = numberOfLevel_;
                            }));
    auto storeInt = [this](int id, std::int32_t* member, std::int32_t CharacterRecord::*field) {
        exchange_.OnTextChanged(id, Bound([this, member, field] {
                                    exchange_.Read();
                                    record_->*field = *member;
                                }));
    };
    storeInt(IDC_POWER_GAGE, &powerGage_, &CharacterRecord::powerGage);
    storeInt(IDC_POWER_GAGE_DELTA, &powerGageDelta_, &CharacterRecord::powerGageDelta);
    storeInt(IDC_FARM_NUM, &farmNum_, &CharacterRecord::farmNum);
    storeInt(IDC_LOAD, &load_, &CharacterRecord::load);
    for (std::size_t i = 0; i < kReservedIds.size(); ++i) {
        exchange_.OnTextChanged(kReservedIds[i], Bound([this, i] {
                                    exchange_.Read();
                                    record_->reserved[i] = reserved_[i];
                                }));
    }
    auto storeSelection = [this](int id, QComboBox* list, std::int32_t CharacterRecord::*field) {
        exchange_.OnSelection(
            id, Bound([this, list, field] { record_->*field = list->currentIndex(); }));
    };
    storeSelection(IDC_OBJECT_STYLE, objectStyleList_, &CharacterRecord::objectStyle);
    storeSelection(IDC_OBJECT_STYLE_LAYER, objectStyleLayerList_,
                   &CharacterRecord::objectStyleLayer);
    storeSelection(IDC_ATTACK_STYLE, attackStyleList_, &CharacterRecord::attackStyle);
    storeSelection(IDC_USE_MANA_FLAG, useManaFlagList_, &CharacterRecord::useManaFlag);

    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->installEventFilter(this);
    }
}

bool CCommonPro::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* list = qobject_cast<QComboBox*>(watched);
        if (!list || !list->hasFocus()) {
            wheelEvent(static_cast<QWheelEvent*>(event));
            return true;
        }
    }
    return CPage::eventFilter(watched, event);
}

void CCommonPro::SelectEntry(QComboBox* list, std::int32_t position) {
    list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}

void CCommonPro::Bind(CharacterRecord* record) {
    record_ = record;
    SelectEntry(characterIdList_, record->characterId);
    name_ = QString::fromStdString(FieldToUtf8(record->characterName));
    hanName_ = QString::fromStdString(FieldToUtf8(record->charHanName));
    kanName_ = QString::fromStdString(FieldToUtf8(record->charKanName));
    SelectEntry(nationList_, record->nation);
    numberOfGrade_ = record->numberOfGrade;
    numberOfLevel_ = record->numberOfLevel;
    SelectEntry(objectStyleList_, record->objectStyle);
    powerGage_ = record->powerGage;
    powerGageDelta_ = record->powerGageDelta;
    SelectEntry(objectStyleLayerList_, record->objectStyleLayer);
    SelectEntry(attackStyleList_, record->attackStyle);
    farmNum_ = record->farmNum;
    load_ = record->load;
    SelectEntry(useManaFlagList_, record->useManaFlag);
    std::copy(std::begin(record->reserved), std::end(record->reserved), reserved_.begin());
    exchange_.Show();
}

void CCommonPro::OnCharacterIdChanged() {
    record_->characterId = characterIdList_->currentIndex();
    if (mainWindow_) mainWindow_->SwitchUnit(record_->characterId);
    name_ = QString::fromStdString(FieldToUtf8(record_->characterName));
    hanName_ = QString::fromStdString(FieldToUtf8(record_->charHanName));
    kanName_ = QString::fromStdString(FieldToUtf8(record_->charKanName));
    SelectEntry(nationList_, record_->nation);
    exchange_.Show();
}

void CCommonPro::OnNameChanged(char* field, std::size_t size, const QString& member) {
    exchange_.Read();
    // The box only takes what fits the field in CP949, so this always stores.
    SetFieldFromUtf8(field, size, member.toStdString());
}

void CCommonPro::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    int i = characterIdList_->currentIndex();
    if (delta < 0) {
        i = std::min(i + 1, kCharacterIdCount - 1);
        characterIdList_->setCurrentIndex(i);
        if (record_) OnCharacterIdChanged();
    } else if (delta > 0) {
        i = std::max(i - 1, 0);
        characterIdList_->setCurrentIndex(i);
        if (record_) OnCharacterIdChanged();
    }
    QWidget::wheelEvent(event);
}

}  // namespace vud
