#pragma once
// The About box.

#include <QDialog>

namespace vud {

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent);
};

}  // namespace vud
