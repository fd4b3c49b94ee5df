// The yardstick of bench/startup.sh: the least a Qt Widgets program does to put a dialog on
// screen (an application object and an empty dialog, shown).
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Minimal Dialog"));
    // --text: one line of text, so that the dialog loads the font database as any window with
    // text must before its first layout.
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        (new QVBoxLayout(&dialog))->addWidget(new QLabel(QStringLiteral("Minimal"), &dialog));
    dialog.show();
    return app.exec();
}
