import QtQuick
import QtQuick.Controls.Basic

// The vertical scroll bar of a ScrollView, placed as the view's own is, so that it can carry an
// accessible name (the view's default bar has none): `ScrollBar.vertical: ScrollViewBar { … }`.
ScrollBar {
    required property ScrollView view

    parent: view
    x: view.mirrored ? 0 : view.width - width
    y: view.topPadding
    height: view.availableHeight
    active: view.ScrollBar.horizontal.active
}
