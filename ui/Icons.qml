pragma Singleton
import QtQuick

// The symbol names the views use, mapped to the icons that ship with the app (never the
// desktop's icon theme, which may be missing or look different).
QtObject {
    readonly property var table: ({
        "person": "person.svg",
        "link": "link.svg",
        "mappin": "mappin.svg",
        "creditcard": "creditcard.svg",
        "building.2": "building.svg",
        "calendar": "calendar.svg",
        "text.alignleft": "text-align-left.svg",
        "number": "number.svg",
        "slider.horizontal.3": "sliders.svg",
        "doc.on.doc": "documents.svg",
        "bolt.fill": "bolt-fill.svg",
        "square.stack.3d.up": "stack.svg",
        "magnifyingglass": "magnifier.svg",
        "lifepreserver": "lifepreserver.svg",
        "book": "book.svg",
        "globe": "globe.svg",
        "envelope": "envelope.svg",
        "hand.raised": "hand-raised.svg",
        "info.circle": "info-circle.svg",
        "stethoscope": "stethoscope.svg",
        "gearshape": "gearshape.svg",
        "arrow.down.circle": "arrow-down-circle.svg"
    })

    // The icon's URL, or an empty URL for a name the table does not know.
    function source(name) {
        const file = table[name];
        return file ? Qt.resolvedUrl("icons/" + file) : "";
    }
}
