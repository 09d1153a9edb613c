/*
 * Loads small QML probes that import the QRVUI module and reads their properties, functions and
 * signals from C++ to check what the module ships. The icon, theme and component tests build their
 * probe with create(), which reports QML errors but leaves it to the caller to stop. The icon test
 * also looks up each resolved URL in the compiled-in resources. The controls test needs more: a
 * real, exposed and active window, because key events reach only the item that holds focus there.
 */
#include "ui/DesignFonts.h"

#include <QAccessible>
#include <QFile>
#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

// A statically linked QML plugin needs this reference from the executable. Without it the linker
// may drop the plugin and "import QRVUI" fails at run time.
Q_IMPORT_QML_PLUGIN(QRVUIPlugin)

namespace {

// Returns null when the QML does not compile or instantiate. EXPECT only records the error text
// and lets the test run on, so callers must ASSERT the result before using it.
std::unique_ptr<QObject> create(QQmlEngine& engine, const QByteArray& qml) {
    QQmlComponent component(&engine);
    // The URL names no real file; it is the base for relative paths and the name shown in error
    // messages.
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
    // A few known names are required first, since the loop below would pass without a single check
    // if the table came back empty.
    for (const char* expected : {"doc.on.doc", "bolt.fill", "person", "calendar", "number",
                                 "building.2", "slider.horizontal.3", "square.stack.3d.up"}) {
        EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << expected;
    }
    for (const QString& name : names) {
        QVariant source;
        // A QML function with untyped parameters is exposed to C++ with QVariant for its arguments
        // and result, so other types here would keep invokeMethod from finding it.
        QMetaObject::invokeMethod(probe.get(), "source", Q_RETURN_ARG(QVariant, source),
                                  Q_ARG(QVariant, name));
        const QUrl url = source.toUrl();
        ASSERT_EQ(url.scheme(), QStringLiteral("qrc")) << name.toStdString();
        // QFile knows resources by a leading colon, not by the qrc scheme: qrc:/a/b.svg has the
        // path /a/b.svg and is looked up as :/a/b.svg.
        EXPECT_TRUE(QFile::exists(QLatin1Char(':') + url.path())) << name.toStdString();
    }
    // A name outside the table must give an empty source, not a URL to a file that does not exist.
    QVariant unknown;
    QMetaObject::invokeMethod(probe.get(), "source", Q_RETURN_ARG(QVariant, unknown),
                              Q_ARG(QVariant, QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(unknown.toString().isEmpty());
}

TEST(DesignSystem, TheFontsShipWithTheApp) {
    const QStringList families = pelto::registerDesignFonts();
    EXPECT_TRUE(families.contains(QStringLiteral("Inter"))) << families.join(", ").toStdString();
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans Mono")))
        << families.join(", ").toStdString();
    // A second call must return the same list, so callers need not track whether the fonts are
    // registered.
    EXPECT_EQ(pelto::registerDesignFonts(), families) << "registered once";
}

TEST(DesignSystem, TheThemeAndComponentsLoad) {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    auto probe = create(engine, "import QtQuick\nimport QRVUI\nItem {\n"
                                "  property string mono: Theme.monoFamily\n"
                                "  ShortcutChip { keys: \"Ctrl+C\"; label: \"Copy\" }\n"
                                "  SelectableRow { selected: true }\n"
                                "  PlainButton { text: \"Batch\" }\n"
                                "  VisualEffectView { cornerRadius: 18 }\n"
                                "  Icon { name: \"bolt.fill\" }\n}\n");
    // One unknown type or property in the probe makes the whole object null, so this line covers
    // every component named above.
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->property("mono").toString(), QStringLiteral("DejaVu Sans Mono"));
}

// Every way of pressing a control without the pointer: Return and Enter on the focused control,
// and the actions a screen reader calls. Each must count exactly one activation; a switch must
// also change its state through its toggle signal (the one view models listen to).
TEST(DesignSystem, ControlsAnswerTheKeyboardAndAssistiveTechnologies) {
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(view.engine());
    component.setData(
        "import QtQuick\nimport QRVUI\nItem {\n"
        "  width: 300; height: 200\n"
        "  property int clicks: 0\n"
        "  property int toggles: 0\n"
        "  PushButton { objectName: 'button'; text: 'Save'; onClicked: parent.clicks++ }\n"
        "  MainButton { objectName: 'main'; y: 40; text: 'Copy'; onClicked: parent.clicks++ }\n"
        "  ToggleSwitch { objectName: 'switch'; y: 80; text: 'Launch at login'\n"
        "    onToggled: parent.toggles++ }\n}\n",
        QUrl(QStringLiteral("qrc:/test/Controls.qml")));
    auto* root = qobject_cast<QQuickItem*>(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    view.setContent(QUrl(), &component, root);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Exposure alone is not enough: the window must also be active before an item in it can get
    // active focus and the simulated keys.
    view.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    for (const char* name : {"button", "main"}) {
        SCOPED_TRACE(name);
        auto* button = root->findChild<QQuickItem*>(QString::fromLatin1(name));
        ASSERT_TRUE(button);
        button->forceActiveFocus();
        const int before = root->property("clicks").toInt();
        QTest::keyClick(&view, Qt::Key_Return);
        EXPECT_EQ(root->property("clicks").toInt(), before + 1) << "Return";
        // Key_Enter is the keypad key and has a different code from Key_Return, so a control that
        // handles one can still miss the other.
        QTest::keyClick(&view, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(root->property("clicks").toInt(), before + 2) << "Enter";
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(accessible && accessible->actionInterface());
        EXPECT_EQ(accessible->text(QAccessible::Name),
                  name == std::string("main") ? QStringLiteral("Copy") : QStringLiteral("Save"));
        // The press action bypasses focus and key handling, so it proves a separate route to the
        // same clicked signal.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(root->property("clicks").toInt(), before + 3) << "press action";
    }

    // The switch starts unchecked. The toggle action turns it on (toggles 1) and the press action
    // turns it off again (toggles 2), so both actions must flip the state and emit the signal.
    auto* toggle = root->findChild<QQuickItem*>(QStringLiteral("switch"));
    ASSERT_TRUE(toggle);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_TRUE(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(toggle->property("checked").toBool());
    EXPECT_EQ(root->property("toggles").toInt(), 1) << "toggle action";
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(toggle->property("checked").toBool());
    EXPECT_EQ(root->property("toggles").toInt(), 2) << "press action";
}

} // namespace
