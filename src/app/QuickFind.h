#pragma once
// Quick find (Ctrl+F): a search box over the main window that lists, as the user types, the
// records of every kind that match (units, grades, buttons, magic, upgrade, ability and object
// type entries); Up and Down choose, Enter or a click goes there, Escape closes.

#include <cstdint>
#include <functional>
#include <vector>

#include <QFrame>
#include <QString>

#include "core/QuickFind.h"

class QLineEdit;
class QListWidget;

namespace vud {

class EditorCore;

// Where a found record lives: the page (in tab order), the unit to make current first (-1 for
// none), and the record the page shows (-1 for none).
struct FindTarget {
    QString text;  // the result's line
    int page = 0;
    std::int32_t unit = -1;
    int record = -1;
};

// Every record the editor holds, with its texts and tags (units: those it holds).
void BuildFindList(EditorCore& core, std::vector<FindItem>& items,
                   std::vector<FindTarget>& targets);

class QuickFindBox final : public QFrame {
public:
    // The most results listed.
    static constexpr std::size_t kShown = 50;

    QuickFindBox(std::function<void(const FindTarget&)> go, QWidget* parent);

    // Shows the box over its parent with the records to search, the search text selected.
    void Open(std::vector<FindItem> items, std::vector<FindTarget> targets);
    QLineEdit* edit() const { return edit_; }
    QListWidget* list() const { return list_; }
    // The results' lines, best first.
    QStringList Results() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Search();
    void GoToCurrent();
    void Close();

    std::function<void(const FindTarget&)> go_;
    QLineEdit* edit_;
    QListWidget* list_;
    std::vector<FindItem> items_;
    std::vector<FindTarget> targets_;
    std::vector<std::size_t> shown_;
};

}  // namespace vud
