pragma Singleton
import QtQuick

// Colours, type and spacing of Pelto's views. Sizes are in logical pixels, one per point of the
// layouts they come from.
QtObject {
    // Text
    readonly property color primary: "#F5F6F8"
    readonly property color secondary: Qt.rgba(235 / 255, 235 / 255, 245 / 255, 0.6)
    readonly property color chipKeys: Qt.rgba(1, 1, 1, 0.86)
    readonly property color warning: "#FF9F0A"
    readonly property color accent: "#64D2FF"
    readonly property color success: "#30D158"

    // Surfaces
    // The palette's material: a dark, slightly translucent panel (a compositor shows what lies
    // behind it through the alpha).
    readonly property color hudMaterial: Qt.rgba(30 / 255, 32 / 255, 37 / 255, 0.94)
    readonly property color hudBorder: Qt.rgba(1, 1, 1, 0.12)
    readonly property color fieldFill: Qt.rgba(1, 1, 1, 0.08)
    readonly property color selectionFill: Qt.rgba(100 / 255, 210 / 255, 1, 0.22)
    readonly property color separator: Qt.rgba(1, 1, 1, 0.28)
    readonly property color chipOutline: Qt.rgba(1, 1, 1, 0.3)
    // Windows: the background, the header and sidebar, cards and hairlines.
    readonly property color windowBackground: "#16181D"
    readonly property color barBackground: "#1C1F25"
    readonly property color cardFill: Qt.rgba(1, 1, 1, 0.05)
    readonly property color cardBorder: Qt.rgba(1, 1, 1, 0.10)
    readonly property color hoverFill: Qt.rgba(1, 1, 1, 0.06)
    readonly property color favorite: "#FFD60A"
    readonly property color accentFill: Qt.rgba(100 / 255, 210 / 255, 1, 0.30)

    // Type: Inter for text, DejaVu Sans Mono for values and keys; both ship with the app.
    readonly property string textFamily: "Inter"
    readonly property string monoFamily: "DejaVu Sans Mono"

    // Spacing
    readonly property int spacingTight: 4
    readonly property int spacingSmall: 8
    readonly property int spacing: 10
    readonly property int spacingRow: 12
    readonly property int margin: 18
}
