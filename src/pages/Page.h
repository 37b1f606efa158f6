#pragma once
// What every editor page shares: controls built from its template, the data exchange with its
// field rows, the prompts, and the page-wide rules. Pages are plain child widgets of the main
// window: Enter and Escape pass through them to the main window, which ignores both, so they never
// close or hide a page. A page file reads as its template table, its field rows and its few
// special handlers; record navigators and spin selectors are the shared special controls.
//
// The controls stand on a content widget that fills the page and never gets smaller than the
// template: a page smaller than its template scrolls, in both directions, so that every control
// can be reached.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QWidget>

class QScrollArea;

#include "pages/DataExchange.h"
#include "pages/PageTemplate.h"
#include "sheets/ControlId.h"

namespace vud {

class CSpinButton;
class EditRecorder;
class PageScrollArea;
class SpriteGroupList;
class UserPrompts;

// Where a page stands in its data: which record, entry or element it shows. Navigators, spin
// selectors and entry lists are positions of their page, so that an edit can be shown again
// where it was made.
class PagePosition {
public:
    virtual int Position() const = 0;
    // Shows the record, entry or element at the position, as moving there by hand does.
    virtual void MoveToPosition(int position) = 0;
    // What the place is called in the name of an edit ("grade 2"); empty when it needs none.
    virtual QString PositionName() const { return {}; }

protected:
    ~PagePosition() = default;
};

class CPage : public QWidget {
public:
    CPage(const PageTemplate& tmpl, UserPrompts& prompts, QWidget* parent);
    ~CPage() override;

    template <typename T = QWidget>
    T* Control(int controlId) const {
        // The first widget with the ID is the first of those of type T when it is one itself.
        T* w = qobject_cast<T*>(exchange_.FindControl(controlId));
        if (!w) w = FindControl<T>(this, controlId);
        if (!w) throw std::logic_error("page: no control " + std::to_string(controlId));
        return w;
    }

    // The widget the controls stand on, and the area that scrolls it.
    QWidget* content() const { return content_; }
    QScrollArea* scrollArea() const;
    // The template's size in pixels: the least the content gets.
    QSize templateSize() const { return templateSize_; }
    // Whether the mouse wheel over the page scrolls it when it is smaller than its template.
    virtual bool WheelScrollsPage() const { return true; }

    // Attached to its block; special handlers do nothing before.
    virtual bool IsBound() const { return false; }
    // The icon list, for a page with an icon picker.
    virtual void SetIconGroups(const SpriteGroupList& /*icons*/) {}

    PageExchange& exchange() { return exchange_; }
    // The recorder of every edit made on the page (rows, handlers, icon picks).
    void SetRecorder(EditRecorder* recorder) { exchange_.SetRecorder(recorder); }

    // A position of the page; positions are kept in the order they were added.
    void AddPosition(PagePosition& position) { positions_.push_back(&position); }
    // Where the page stands now, and back there (records first, then elements).
    std::vector<int> Positions() const;
    void MoveToPositions(const std::vector<int>& positions);
    // The names of the page's place, joined ("grade 2"); empty on a page without positions.
    QString PlaceName() const;
    // A handler that runs only while the page is bound.
    template <typename F>
    auto WhenBound(F handler) {
        return [this, handler] {
            if (IsBound()) handler();
        };
    }
    // A step run when the tab strip has shown the page (or the main window relays that).
    void OnSheetShown(std::function<void()> step) { sheetShownSteps_.push_back(std::move(step)); }
    // A step run when an icon picker on the page reports a pick, with the icon index; it has run
    // when the picker's click handler returns.
    void OnIconPicked(std::function<void(int)> step) {
        iconPickedSteps_.push_back(std::move(step));
    }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A count typed but not yet applied is applied when the page goes out of sight.
    void hideEvent(QHideEvent* event) override;
    // The content was resized with the page (never below the template's size).
    virtual void ContentResized() {}

    UserPrompts& prompts_;
    PageExchange exchange_;

private:
    friend class PageScrollArea;

    PageScrollArea* scroller_;
    QWidget* content_;
    QSize templateSize_;
    std::vector<std::function<void()>> sheetShownSteps_;
    std::vector<std::function<void(int)>> iconPickedSteps_;
    std::vector<PagePosition*> positions_;
};

// Moves through the records in use with Back and Next, and shows "<Name> %d/%d" (the record's
// number and the count) in a group box caption. Back stops at the first record; Next at the last
// in use and never beyond the table's room. The caption follows Back, Next and, when asked, the
// page being shown, which also shows the page fields again.
class CRecordNavigator : public PagePosition {
public:
    struct Controls {
        int captionId;
        int backId;
        int nextId;
        const char* name;  // "Level"
        int capacity;      // records the table has room for
        bool refreshOnSheetShown;
    };
    // count: the records in use, asked only while the page is bound; showRecord: shows the
    // record now current.
    CRecordNavigator(CPage& page, const Controls& controls, std::function<int()> count,
                     std::function<void()> showRecord);

    int index() const { return index_; }
    // Back to the first record; the caption stays until the next move or show.
    void Reset() { index_ = 0; }
    void UpdateCaption();
    // Makes the record current (not below the first) as Back and Next do: caption, then show.
    void MoveTo(int index);

    int Position() const override { return index_; }
    void MoveToPosition(int position) override { MoveTo(position); }
    QString PositionName() const override;

private:
    CPage& page_;
    Controls controls_;
    std::function<int()> count_;
    std::function<void()> showRecord_;
    int index_ = 0;
};

// An up/down control, the "%02d" label beside it and the array element they choose: positions
// run from `first` (the element 0) over `capacity` elements. A step shows the chosen element of
// the rows that select by it.
class CSpinSelector : public ElementSelector, public PagePosition {
public:
    CSpinSelector(CPage& page, int spinId, int labelId, int first, int capacity);

    int ElementIndex() const override { return position_ - first_; }
    // Back to the first position (control and label); the page shows it with its next show.
    void Reset();
    // The control moves up to this position, kept within the elements there are.
    void SetLast(int last);

    int Position() const override { return position_; }
    void MoveToPosition(int position) override;

private:
    void OnStep();

    CPage& page_;
    CSpinButton* spin_;
    int labelId_;
    int first_;
    int capacity_;
    int position_;
};

}  // namespace vud
