#pragma once
// Problems (F8): a window beside the main one listing what is wrong in the data the editor holds,
// by the rules `vudcli lint` applies, each with its file, field and message; Enter or a
// double-click goes there. The main window renews the list after every change.

#include <functional>
#include <vector>

#include <QWidget>

#include "core/DataRules.h"

class QLabel;
class QTreeWidget;

namespace vud {

class ProblemsWnd final : public QWidget {
public:
    ProblemsWnd(std::function<void(const Problem&)> go, QWidget* parent);

    // Shows the problems; the chosen line stays chosen while it is still listed.
    void SetProblems(const std::vector<Problem>& problems);
    QTreeWidget* list() const { return list_; }
    // The lines as `vudcli lint` prints them, in the list's order.
    QStringList Lines() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void GoToCurrent();

    std::function<void(const Problem&)> go_;
    QLabel* summary_;
    QTreeWidget* list_;
    std::vector<Problem> problems_;
};

}  // namespace vud
