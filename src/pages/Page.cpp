#include "pages/Page.h"

#include <QGroupBox>
#include <algorithm>

#include "pages/SpinButton.h"
#include "sheets/SheetEvents.h"

namespace vud {

CPage::CPage(const PageTemplate& tmpl, UserPrompts& prompts, QWidget* parent)
    : QWidget(parent), prompts_(prompts), exchange_(*this, prompts) {
    BuildPage(*this, tmpl);
    hide();  // created hidden; the tab strip shows one page at a time
}

bool CPage::event(QEvent* event) {
    if (event->type() == kSheetShownEvent) {
        for (const auto& step : sheetShownSteps_) step();
        return true;
    }
    if (event->type() == kIconPickedEvent) {
        const int iconIndex = static_cast<IconPickedEvent*>(event)->iconIndex();
        for (const auto& step : iconPickedSteps_) step(iconIndex);
        return true;
    }
    return QWidget::event(event);
}

namespace {

QString TwoDigits(int position) {
    return QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
}

}  // namespace

CRecordNavigator::CRecordNavigator(CPage& page, const Controls& controls,
                                   std::function<int()> count, std::function<void()> showRecord)
    : page_(page),
      controls_(controls),
      count_(std::move(count)),
      showRecord_(std::move(showRecord)) {
    PageExchange& exchange = page.exchange();
    exchange.OnClicked(controls.backId, page.WhenBound([this] { MoveTo(index_ - 1); }));
    exchange.OnClicked(controls.nextId, page.WhenBound([this] {
        // A count above the table's room (from a file) never takes the page beyond it.
        const long long next = std::min({index_ + 1LL, count_() - 1LL, controls_.capacity - 1LL});
        MoveTo(static_cast<int>(std::max(next, 0LL)));
    }));
    if (controls.refreshOnSheetShown) {
        page.OnSheetShown(page.WhenBound([this] {
            UpdateCaption();
            page_.exchange().Show();
        }));
    }
}

void CRecordNavigator::MoveTo(int index) {
    index_ = std::max(index, 0);
    UpdateCaption();
    showRecord_();
}

void CRecordNavigator::UpdateCaption() {
    page_.Control<QGroupBox>(controls_.captionId)
        ->setTitle(QStringLiteral("%1 %2/%3")
                       .arg(QString::fromUtf8(controls_.name))
                       .arg(index_ + 1)
                       .arg(count_()));
}

CSpinSelector::CSpinSelector(CPage& page, int spinId, int labelId, int first, int capacity)
    : page_(page),
      spin_(page.Control<CSpinButton>(spinId)),
      labelId_(labelId),
      first_(first),
      capacity_(capacity),
      position_(first) {
    page.exchange().Label(labelId);
    page.exchange().OnScrolled(spinId, page.WhenBound([this] { OnStep(); }));
}

void CSpinSelector::Reset() {
    position_ = first_;
    spin_->SetPos(first_);
    page_.exchange().SetText(labelId_, TwoDigits(first_));
}

void CSpinSelector::SetLast(int last) {
    spin_->SetRange(first_, std::clamp(last, first_, first_ + capacity_ - 1));
}

void CSpinSelector::OnStep() {
    // The control holds any position it was given; only the elements there are can be chosen.
    position_ = std::clamp(spin_->Pos(), first_, first_ + capacity_ - 1);
    page_.exchange().SetText(labelId_, TwoDigits(position_));
    page_.exchange().LoadSelectedBy(*this);
    page_.exchange().Show();
}

}  // namespace vud
