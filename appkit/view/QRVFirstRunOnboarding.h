#pragma once

#include <QList>
#include <QString>

#include <functional>

// What a product shows in its one-time welcome window.
struct QRVFirstRunOnboarding {
    // menubar: the product lives in the system tray; windowed: a regular windowed application.
    enum class Kind { menubar, windowed };
    struct Highlight {
        // A symbol name of the design system's icon table.
        QString icon;
        QString title;
        QString body;
    };

    Kind kind = Kind::windowed;
    // Empty: "Get started" (windowed) or "Try it now" (menubar).
    QString primaryActionLabel;
    QList<Highlight> highlights;
    std::function<void()> onPrimaryAction;
};
