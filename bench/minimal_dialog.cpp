// The yardstick of bench/startup.sh: the least a Qt Widgets program does to put a dialog on
// screen (an application object and an empty dialog, shown).
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Minimal Dialog"));
    dialog.show();
    return app.exec();
}
