#pragma once
// The strip of sheet tabs along the bottom edge of a parent window, like the sheet tabs of a
// spreadsheet. Every other widget child of the parent is a sheet; the strip draws one trapezoid
// tab per sheet, shows the sheet whose tab is clicked and hides the previous one, and lays out
// the parent: on every resize of the parent it moves itself to the bottom band and sizes every
// sheet to the area above it.
//
// CSheetsWnd is the strip object (a member of the parent's class); the strip window it creates is
// a QWidget child of the parent with control ID 4096. The parent is watched through an event
// filter: Resize -> layout (the parent's own resize handling never runs), ChildAdded and
// ChildRemoved -> repaint of the strip, destruction -> the filter is removed.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QFontMetrics;
class QPainter;

namespace vud {

class SheetsStripWindow;
class SheetsScrollArrows;

class CSheetsWnd : public QObject {
public:
    static constexpr int kStripControlId = 4096;
    // Tabs move by this many pixels per arrow click.
    static constexpr int kScrollStep = 16;

    // What the two-arrow control reports.
    enum ScrollCode { LineLeft, LineRight, EndScroll };

    // One tab as drawn, in tab-area coordinates (0 at the left and top of the tab area), with the
    // current scroll offset applied.
    struct TabGeometry {
        QWidget* sheet = nullptr;
        int x0 = 0;          // left edge of the label box
        int labelWidth = 0;  // W: the label's width in the tab font
        QRect tabBox;        // [x0 - 4, x0 + W + 4) x [0, H)
        QPolygon outline;    // (x0-10,0) (x0+W+10,0) (x0+W+4,H) (x0-4,H)
    };

    CSheetsWnd();
    ~CSheetsWnd() override;
    CSheetsWnd(const CSheetsWnd&) = delete;
    CSheetsWnd& operator=(const CSheetsWnd&) = delete;

    // The sheet whose tab's hit range holds the point (strip coordinates), or none.
    virtual QWidget* SheetFromPoint(QPoint point);
    // Draws all tabs through one off-screen pixmap copied to the tab area of dc.
    virtual void DrawTabs(QPainter& dc);
    // The first sheet, in enumeration order, whose own show flag is set.
    virtual QWidget* GetActiveSheet();
    // The sheet's window title, or "Sheet" when it is empty; a marked sheet's name ends in " •".
    virtual QString GetSheetName(QWidget* sheet);
    // Marks a sheet's tab (the sheet shows changed data), or takes the mark away.
    void SetSheetMarked(QWidget* sheet, bool marked);
    bool SheetMarked(QWidget* sheet) const;
    // Shows the sheet as a click on its tab does, with its tab scrolled into view.
    void ShowSheet(QWidget* sheet);
    // Asked for the sheet to show in place of one about to be shown (a sheet that stands for
    // another made when first shown may put that one in its place and return it).
    void SetSheetResolver(std::function<QWidget*(QWidget*)> resolve) {
        resolve_ = std::move(resolve);
    }
    virtual QWidget* GetNextSheet();
    virtual QWidget* GetFirstSheet();
    // Creates the strip window along the bottom of parent and starts watching parent. Fails on a
    // null parent, a second call, or a parent that already has a child with control ID 4096.
    virtual bool CreateStrip(QWidget* parent, const QColor& background);
    // The bottom band of parent's client area, as high as the style's scroll-bar extent.
    virtual QRect GetStripRect(QWidget* parent);

    // The layout done on every resize of the parent; callable directly, e.g. after sheets were
    // added to a parent that is already on screen.
    void LayoutParent();
    // A scroll notification; only those from the strip's own arrow control are acted on.
    void OnHScroll(int code, QWidget* source);
    // A left button press on the strip window, in strip coordinates.
    void OnLButtonDown(QPoint point);
    // The next (+1) or previous (-1) sheet after the active one, round from either end, shown as
    // a click on its tab shows it, with its tab scrolled into view. Ctrl+Tab and Ctrl+PgDn go to
    // the next sheet, Ctrl+Shift+Tab and Ctrl+PgUp to the previous one.
    void ActivateNeighbour(int direction);

    // The strip window (control ID 4096), or null before CreateStrip / after the parent died.
    QWidget* StripWindow() const;
    QWidget* ScrollBar() const;
    int ScrollOffset() const { return scrollOffset_; }
    // Sum of all tab steps (W + 14) as of the last drawing of the tabs.
    int TotalTabWidth() const { return totalTabWidth_; }
    QRect TabArea() const { return tabArea_; }
    const QFont& TabFont() const { return font_; }
    // The tabs as the next drawing would place them.
    std::vector<TabGeometry> Tabs();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class SheetsStripWindow;

    // What the strip window's creation sets up: font, arrow control and tab area.
    void OnCreate(QWidget* strip);
    void OnStripDestroyed();
    // What a click on a sheet's tab does: show it, post the sheet-shown notice to it, hide the
    // active sheet. The keyboard focus is not moved into the sheet shown.
    void ActivateSheet(QWidget* sheet);
    // Scrolls the tabs in arrow steps until the sheet's tab lies inside the tab area.
    void ScrollTabIntoView(QWidget* sheet);
    void PaintStrip(QPainter& dc);
    std::vector<TabGeometry> TabsFrom(int firstX0, const QFontMetrics& metrics);
    QFontMetrics Metrics() const;
    QWidget* NextSibling(const QWidget* from);

    QPointer<QWidget> parent_;
    std::vector<QPointer<QWidget>> markedSheets_;
    std::function<QWidget*(QWidget*)> resolve_;
    int scrollOffset_ = 0;
    int totalTabWidth_ = 0;
    QFont font_;
    QPointer<QWidget> enumCursor_;
    QPointer<SheetsScrollArrows> scrollBar_;
    QColor backBrush_;
    QRect tabArea_{0, 0, 0, 0};
    QPointer<SheetsStripWindow> wnd_;
};

}  // namespace vud
