import QtQuick
import QtQuick.Controls.Basic

// The switch every window builds on. Qt Quick Controls 6.4 answer the toggle and press actions of
// assistive technologies by flipping `checked` alone, without `toggled`: the switch would show a
// state that no view model stored. Here both actions toggle it as a click does.
Switch {
    id: control

    function activate() {
        if (!control.enabled)
            return;
        control.toggle();
        control.toggled();
        control.clicked();
    }

    Accessible.name: text
    Accessible.onToggleAction: control.activate()
    Accessible.onPressAction: control.activate()
}
