#pragma once

#include <QColor>
#include <QString>

#include <optional>

// A product's brand as the design system shows it: names, accent colours and the note on the
// origin of its name. Registered once at start-up.
struct QRVBrandPack {
    QString slug;
    QString displayName;
    QColor accent;
    QColor secondaryAccent;
    QString originNote;

    static void registerBrand(QRVBrandPack brand);
    // The brand registered for this slug.
    static std::optional<QRVBrandPack> registered(const QString& slug);
};
