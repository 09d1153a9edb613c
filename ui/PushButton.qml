import QtQuick
import QtQuick.Controls.Basic

// The push button every window builds on. Qt Quick Controls 6.4 leave two ways of pressing a
// button unanswered: Return and Enter on the focused button (only Space clicks it), and the
// press action of assistive technologies. Both activate it here as a click does. Its accessible
// name is its text unless a view gives one.
Button {
    id: control

    // A click without the pointer: a checkable button changes its state first, as on a click.
    function activate() {
        if (!control.enabled)
            return;
        if (control.checkable) {
            control.toggle();
            control.toggled();
        }
        control.clicked();
    }

    Accessible.name: text
    Accessible.onPressAction: control.activate()
    Keys.onReturnPressed: control.activate()
    Keys.onEnterPressed: control.activate()
}
