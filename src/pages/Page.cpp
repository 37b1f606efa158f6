/*
 * Builds a page's controls on a scrolled content widget and passes the page's events on to the
 * steps registered with it. Record navigators and spin selectors register themselves as positions
 * of the page, so that Positions can note where it stands and MoveToPositions can lead it back
 * there. The page keeps plain pointers to them and does not own them, so they must stay alive as
 * long as those calls can come.
 */
#include "pages/Page.h"

#include <QGroupBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "pages/EditRecorder.h"
#include "pages/SpinButton.h"
#include "sheets/SheetEvents.h"

namespace vud {

// The page's scrolling: no frame, the content follows the page's size down to the template's,
// the wheel left to the page where it has a use of its own.
class PageScrollArea final : public QScrollArea {
public:
    explicit PageScrollArea(CPage& page) : QScrollArea(&page), page_(&page) {
        setFrameShape(QFrame::NoFrame);
        // Lets the content grow with the viewport; the minimum size CPage gives the content is
        // what makes scroll bars appear on a smaller page.
        setWidgetResizable(true);
        setFocusPolicy(Qt::NoFocus);
        viewport()->setAutoFillBackground(false);
    }

protected:
    void wheelEvent(QWheelEvent* event) override {
        if (page_ && !page_->WheelScrollsPage()) {
            event->ignore();
            return;
        }
        QScrollArea::wheelEvent(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only watches: the event still goes to the base class, which needs the content's resize
        // to update its scroll bars.
        if (page_ && watched == page_->content_ && event->type() == QEvent::Resize)
            page_->ContentResized();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    friend class CPage;
    CPage* page_;  // null once the page is being destroyed
};

CPage::CPage(const PageTemplate& tmpl, UserPrompts& prompts, QWidget* parent)
    : QWidget(parent),
      prompts_(prompts),
      exchange_(*this, prompts),
      scroller_(new PageScrollArea(*this)),
      content_(new QWidget) {
    content_->setAutoFillBackground(false);
    // BuildPage sets the font, title and size on the content, so they can be copied to the page
    // only after it. The size is read before setWidget, because from then on the scroll area
    // resizes the content.
    BuildPage(*content_, tmpl);
    setFont(content_->font());
    setWindowTitle(content_->windowTitle());
    templateSize_ = content_->size();
    content_->setMinimumSize(templateSize_);
    scroller_->setWidget(content_);
    content_->installEventFilter(scroller_);
    resize(templateSize_);
    hide();  // created hidden; the tab strip shows one page at a time
}

CPage::~CPage() {
    // The page's own part is gone from here on; its children outlive it a little.
    scroller_->page_ = nullptr;
}

void CPage::hideEvent(QHideEvent* event) {
    if (IsBound()) exchange_.ApplyPending();
    QWidget::hideEvent(event);
}

QScrollArea* CPage::scrollArea() const {
    return scroller_;
}

void CPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages the scroll area, so it is fitted to the page by hand.
    scroller_->setGeometry(rect());
}

bool CPage::event(QEvent* event) {
    if (event->type() == kSheetShownEvent) {
        for (const auto& step : sheetShownSteps_) step();
        return true;
    }
    if (event->type() == kIconPickedEvent) {
        const int iconIndex = static_cast<IconPickedEvent*>(event)->iconIndex();
        // The scope lives until the return, so it spans the changes of all the steps below.
        EditScope edit(exchange_.recorder(), *this, kIconPickControl, EditKind::Choice);
        for (const auto& step : iconPickedSteps_) step(iconIndex);
        return true;
    }
    return QWidget::event(event);
}

std::vector<int> CPage::Positions() const {
    std::vector<int> at;
    for (const PagePosition* p : positions_) at.push_back(p->Position());
    return at;
}

// Moves in the order the positions were added, so a navigator added before a spin selector has
// changed the record before the element is chosen. If the lengths differ, the surplus is ignored:
// one value for two positions leaves the second where it is.
void CPage::MoveToPositions(const std::vector<int>& positions) {
    for (std::size_t i = 0; i < positions_.size() && i < positions.size(); ++i)
        positions_[i]->MoveToPosition(positions[i]);
}

QString CPage::PlaceName() const {
    QStringList names;
    for (const PagePosition* p : positions_) {
        const QString name = p->PositionName();
        if (!name.isEmpty()) names << name;
    }
    return names.join(u' ');
}

namespace {

// Pads with a zero, so 7 gives "07"; a longer number such as 100 is kept whole.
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
    page.AddPosition(*this);
    PageExchange& exchange = page.exchange();
    exchange.OnClicked(controls.backId, page.WhenBound([this] { MoveTo(index_ - 1); }));
    exchange.OnClicked(controls.nextId, page.WhenBound([this] {
        // A count above the table's room (from a file) never takes the page beyond it.
        const long long next = std::min({index_ + 1LL, count_() - 1LL, controls_.capacity - 1LL});
        // With index_ 4, a count of 10 and a capacity of 5, the least of 5, 9 and 4 is 4, so Next
        // stays put. A count of 0 gives -1, which is raised to 0.
        MoveTo(static_cast<int>(std::max(next, 0LL)));
    }));
    if (controls.refreshOnSheetShown) {
        page.OnSheetShown(page.WhenBound([this] {
            UpdateCaption();
            page_.exchange().Show();
        }));
    }
}

// Back on the first record passes -1 and ends at 0 again. Only this lower end is held here; the
// upper limit is worked out by Next, so other callers must pass an index within the table.
void CRecordNavigator::MoveTo(int index) {
    index_ = std::max(index, 0);
    UpdateCaption();
    showRecord_();
}

QString CRecordNavigator::PositionName() const {
    // The name is put in lower case and the index counted from 1: "Level" at index 1 gives "level
    // 2".
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(controls_.name).toLower()).arg(index_ + 1);
}

void CRecordNavigator::UpdateCaption() {
    page_.Control<QGroupBox>(controls_.captionId)
        ->setTitle(QStringLiteral("%1 %2/%3")
                       .arg(QString::fromUtf8(controls_.name))
                       .arg(index_ + 1)
                       .arg(count_()));
}

// Looks the spin control up at once and keeps the pointer, so the page's controls must already be
// built.
CSpinSelector::CSpinSelector(CPage& page, int spinId, int labelId, int first, int capacity)
    : page_(page),
      spin_(page.Control<CSpinButton>(spinId)),
      labelId_(labelId),
      first_(first),
      capacity_(capacity),
      position_(first) {
    page.AddPosition(*this);
    page.exchange().Label(labelId);
    page.exchange().OnScrolled(spinId, page.WhenBound([this] { OnStep(); }));
}

void CSpinSelector::Reset() {
    position_ = first_;
    spin_->SetPos(first_);
    page_.exchange().SetText(labelId_, TwoDigits(first_));
}

void CSpinSelector::SetLast(int last) {
    // With first_ 1 and capacity_ 10, a last of 0 becomes 1 and a last of 15 becomes 10, so the
    // range is never reversed. position_ is left alone.
    spin_->SetRange(first_, std::clamp(last, first_, first_ + capacity_ - 1));
}

void CSpinSelector::MoveToPosition(int position) {
    // OnStep reads the position back from the control, so it has to be set there first.
    spin_->SetPos(position);
    OnStep();
}

void CSpinSelector::OnStep() {
    // The control holds any position it was given; only the elements there are can be chosen.
    position_ = std::clamp(spin_->Pos(), first_, first_ + capacity_ - 1);
    page_.exchange().SetText(labelId_, TwoDigits(position_));
    // ElementIndex is computed from position_, so the clamp comes before this load. With first_ 1
    // and capacity_ 5, a control at 9 gives position 5 and element 4.
    page_.exchange().LoadSelectedBy(*this);
    page_.exchange().Show();
}

}  // namespace vud
