#include "pages/ObjectTypeData.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <cstdint>
#include <limits>

#include "core/GameNames.h"

namespace vud {

namespace {

using O = CObjectTypeData;
using K = ControlKind;
using R = ObjectTypeRecord;

constexpr int kColumnX[kSizeClassCount] = {291, 315, 341, 366, 391, 416, 439};  // radio buttons
constexpr int kLandX[kSizeClassCount] = {285, 310, 335, 360, 385, 410, 435};
constexpr int kAirX[kSizeClassCount] = {284, 310, 335, 360, 385, 410, 435};

constexpr ControlTemplate Label(const char* text, int x, int y, int w) {
    return {kNoControlId, K::Label, text, x, y + 2, w, 8};
}
constexpr ControlTemplate SizeClass(int i) {
    return {O::IDC_SIZE_CLASS + i, K::RadioButton, nullptr, kColumnX[i], 50, 8, 8};
}
constexpr ControlTemplate Land(int i) {
    return {O::kLandIds[i], K::DigitsEdit, nullptr, kLandX[i], 68, 20, 14};
}
constexpr ControlTemplate Air(int i) {
    return {O::kAirIds[i], K::DigitsEdit, nullptr, kAirX[i], 88, 20, 14};
}

const ControlTemplate kControls[] = {
    Label("Select Object:", 7, 7, 50),
    {O::IDC_SELECT_OBJECT, K::DropList, nullptr, 58, 7, 116, 270, kCharacterIdNames},
    Label("Attribute:", 7, 24, 38),
    {O::IDC_ATTRIBUTE, K::CheckList, nullptr, 47, 24, 175, 374, kObjectTypeBitNames},
    {kNoControlId, K::GroupBox, "  SS     S     SM     M     ML    L     H", 275, 41, 180, 23},
    SizeClass(0),
    SizeClass(1),
    SizeClass(2),
    SizeClass(3),
    SizeClass(4),
    SizeClass(5),
    SizeClass(6),
    Label("Land %:", 231, 68, 50),
    Land(0),
    Land(1),
    Land(2),
    Land(3),
    Land(4),
    Land(5),
    Land(6),
    Label("Air %:", 231, 88, 50),
    Air(0),
    Air(1),
    Air(2),
    Air(3),
    Air(4),
    Air(5),
    Air(6),
    Label("Build %:", 231, 107, 50),
    {O::IDC_BUILD_PERCENT, K::Edit, nullptr, 284, 107, 25, 12},
};

const PageTemplate kTemplate{144, "Object Type", 527, 406, "@궁서체", 8, kControls};

// The percentages take the leading number of their text (the boxes of a size class take digits
// only, up to 32767), stored within 16 bits.
constexpr RowKind kPercent =
    ConvertedText(FormatExchangeInt, LeadingInt, std::numeric_limits<std::int16_t>::min(),
                  std::numeric_limits<std::int16_t>::max());

const Field<R> kRows[] = {
    {O::kAirIds[0], &R::airPercent, 0, kPercent},
    {O::kAirIds[1], &R::airPercent, 1, kPercent},
    {O::kAirIds[2], &R::airPercent, 2, kPercent},
    {O::kAirIds[3], &R::airPercent, 3, kPercent},
    {O::kAirIds[4], &R::airPercent, 4, kPercent},
    {O::kAirIds[5], &R::airPercent, 5, kPercent},
    {O::kLandIds[2], &R::landPercent, 2, kPercent},
    {O::kLandIds[0], &R::landPercent, 0, kPercent},
    {O::kLandIds[1], &R::landPercent, 1, kPercent},
    {O::kLandIds[3], &R::landPercent, 3, kPercent},
    {O::kLandIds[4], &R::landPercent, 4, kPercent},
    {O::kLandIds[5], &R::landPercent, 5, kPercent},
    {O::kAirIds[6], &R::airPercent, 6, kPercent},
    {O::kLandIds[6], &R::landPercent, 6, kPercent},
    {O::IDC_BUILD_PERCENT, &R::buildPercent, kPercent},
    {O::IDC_SIZE_CLASS, &R::sizeClass, RadioGroup(kSizeClassCount)},
    // Every check mark is stored as it changes; bit 31, which has no line, keeps its value.
    {O::IDC_ATTRIBUTE, &R::attribute, CheckMaskStoredAtOnce()},
};

const MuaTablePageLayout<R> kLayout{kTemplate, O::IDC_SELECT_OBJECT, &MuaTable::objectTypeCount,
                                    [](MuaTable& t) { return std::span<R>(t.objectTypeRecords); },
                                    kRows};

}  // namespace

const MuaTablePageLayout<ObjectTypeRecord>& CObjectTypeData::Layout() {
    return kLayout;
}

CObjectTypeData::CObjectTypeData(UserPrompts& prompts, QWidget* parent)
    : CMuaTablePro(kLayout, prompts, parent) {
    OnInitDialog();
}

void CObjectTypeData::OnInitDialog() {
    // The check list's lines and their check boxes come with the template; the size class is
    // shown once the page is bound.
    Control<QComboBox>(IDC_SELECT_OBJECT)->setCurrentIndex(0);

    // The column heads are spaced for the template face, whose Latin letters all have the same
    // width, one character to four dialog units: set in such letters they stand over their
    // columns. The caption sits on the frame's top line, with the buttons inside the frame.
    auto* heads = findChild<QGroupBox*>();  // the page's one group box
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(heads->font().pixelSize());
    const qreal advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('M'));
    font.setLetterSpacing(QFont::AbsoluteSpacing, DialogUnits(this->font()).X(4) - advance);
    heads->setFont(font);
    heads->setStyleSheet(
        QStringLiteral("QGroupBox { border: 1px solid palette(mid); margin-top: %1px; }"
                       "QGroupBox::title { subcontrol-origin: margin; left: %2px; top: 0px; }")
            .arg(QFontMetrics(font).height() / 2)
            .arg(DialogUnits(this->font()).X(4)));
}

}  // namespace vud
