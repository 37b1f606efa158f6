// The reference for vudtool's start-up: an empty Qt dialog that does what `vudtool --screenshot`
// does (start, show the window, paint it into a PNG, exit), at a size given on the command line.
//
//   empty_dialog_shot WIDTHxHEIGHT FILE.png

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    int width = 0, height = 0;
    if (argc != 3 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width <= 0 ||
        height <= 0) {
        std::fputs("usage: empty_dialog_shot WIDTHxHEIGHT FILE.png\n", stderr);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.resize(width, height);
    dialog.show();
    QCoreApplication::processEvents();
    const bool ok = dialog.grab().save(QString::fromLocal8Bit(argv[2]), "PNG");
    dialog.hide();
    return ok ? 0 : 1;
}
