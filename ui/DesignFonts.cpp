/*
 * Loads the font files bundled in the app's resources once per process and keeps their family
 * names. The first call does the work; later calls return the same list and do not retry a font
 * that failed.
 */
#include "DesignFonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QLoggingCategory>

#include <mutex>

// Q_INIT_RESOURCE must not be used inside a namespace.
static void initDesignFontResources() {
    Q_INIT_RESOURCE(qrvui_fonts);
}

namespace pelto {

Q_LOGGING_CATEGORY(lcDesign, "pelto.ui")

QStringList registerDesignFonts() {
    static std::once_flag once;
    static QStringList families;
    // Callers on other threads wait here until the list is complete, so the return below never
    // reads it half filled.
    std::call_once(once, [] {
        initDesignFontResources();
        const QDir folder(QStringLiteral(":/qrvui/fonts"));
        for (const QString& file : folder.entryList(QDir::Files, QDir::Name)) {
            const int id = QFontDatabase::addApplicationFont(folder.filePath(file));
            if (id < 0) {
                qCWarning(lcDesign).noquote()
                    << QStringLiteral("Could not register the font %1").arg(file);
                continue;
            }
            for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
                // Several files can belong to one family, such as a regular and a bold face.
                if (!families.contains(family)) {
                    families.push_back(family);
                }
            }
        }
    });
    return families;
}

} // namespace pelto
