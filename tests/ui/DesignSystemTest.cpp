/*
 * Checks that the QML module, its icons and its fonts are built into the binary and can be used
 * from it. create() turns an inline QML snippet into an object, and the tests read its properties
 * or call its functions through Qt's meta-object system. The qrc import path must be added to the
 * engine before create() runs, or the module import does not resolve.
 */
#include "ui/DesignFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

// Refers to the statically linked plugin; without such a reference the linker may drop its type
// registration.
Q_IMPORT_QML_PLUGIN(QRVUIPlugin)

namespace {

// Returns null for QML that fails to load, after recording a non-fatal failure with the
// component's errors, so callers assert on the result first. The engine must outlive the object.
std::unique_ptr<QObject> create(QQmlEngine& engine, const QByteArray& qml) {
    QQmlComponent component(&engine);
    // Nothing is read from this address; it names the snippet in errors and is the base for
    // relative ones.
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Probe.qml")));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
}

TEST(DesignSystem, EveryIconOfTheTableShipsWithTheApp) {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    auto probe = create(engine, "import QtQuick\nimport QRVUI\nQtObject {\n"
                                "  property var names: Object.keys(Icons.table)\n"
                                "  function source(name) { return Icons.source(name) }\n}\n");
    ASSERT_TRUE(probe);
    const QStringList names = probe->property("names").toStringList();
    // These names must be there whatever else the table holds. They also catch an empty list, with
    // which the next loop would check nothing.
    for (const char* expected : {"doc.on.doc", "bolt.fill", "person", "calendar", "number",
                                 "building.2", "slider.horizontal.3", "square.stack.3d.up"}) {
        EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << expected;
    }
    for (const QString& name : names) {
        // A QML function without type annotations takes and returns QVariant, so the argument and
        // the result are both declared as such.
        QVariant source;
        QMetaObject::invokeMethod(probe.get(), "source", Q_RETURN_ARG(QVariant, source),
                                  Q_ARG(QVariant, name));
        const QUrl url = source.toUrl();
        ASSERT_EQ(url.scheme(), QStringLiteral("qrc")) << name.toStdString();
        // QFile writes a resource path with a leading colon: "qrc:/a/b.svg" becomes ":/a/b.svg".
        EXPECT_TRUE(QFile::exists(QLatin1Char(':') + url.path())) << name.toStdString();
    }
    QVariant unknown;
    QMetaObject::invokeMethod(probe.get(), "source", Q_RETURN_ARG(QVariant, unknown),
                              Q_ARG(QVariant, QStringLiteral("no.such.symbol")));
    // An unknown name gives empty text, not the address of a file that does not exist.
    EXPECT_TRUE(unknown.toString().isEmpty());
}

TEST(DesignSystem, TheFontsShipWithTheApp) {
    const QStringList families = pelto::registerDesignFonts();
    EXPECT_TRUE(families.contains(QStringLiteral("Inter"))) << families.join(", ").toStdString();
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans Mono")))
        << families.join(", ").toStdString();
    EXPECT_EQ(pelto::registerDesignFonts(), families) << "registered once";
}

TEST(DesignSystem, TheThemeAndComponentsLoad) {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Each component is created once with a property set, so a missing type or property makes
    // create() return null.
    auto probe = create(engine, "import QtQuick\nimport QRVUI\nItem {\n"
                                "  property string mono: Theme.monoFamily\n"
                                "  ShortcutChip { keys: \"Ctrl+C\"; label: \"Copy\" }\n"
                                "  SelectableRow { selected: true }\n"
                                "  PlainButton { text: \"Batch\" }\n"
                                "  VisualEffectView { cornerRadius: 18 }\n"
                                "  Icon { name: \"bolt.fill\" }\n}\n");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->property("mono").toString(), QStringLiteral("DejaVu Sans Mono"));
}

} // namespace
