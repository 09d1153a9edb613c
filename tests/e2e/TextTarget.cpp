// A text field that says when its text changed: each change prints "<wall-clock ms> <text>" on
// standard output, so a test can tell when a pasted value arrived and what came before or after.
// The window title is the first argument.
#include <QApplication>
#include <QDateTime>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLineEdit field;
    field.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("target"));
    field.resize(400, 40);
    QObject::connect(&field, &QLineEdit::textChanged, [](const QString& text) {
        std::printf("%lld %s\n", QDateTime::currentMSecsSinceEpoch(), text.toUtf8().constData());
        std::fflush(stdout);
    });
    field.show();
    return QApplication::exec();
}
