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
        "plus": "plus.svg",
        "xmark.circle.fill": "xmark-circle-fill.svg",
        "arrow.clockwise": "arrow-clockwise.svg",
        "checkmark.circle.fill": "checkmark-circle-fill.svg",
        "exclamationmark.triangle.fill": "exclamationmark-triangle-fill.svg",
        "shippingbox.fill": "shippingbox-fill.svg",
        "folder": "folder.svg",
        "folder.fill": "folder-fill.svg",
        "line.3.horizontal.decrease.circle": "line-3-horizontal-decrease-circle.svg",
        "lock.fill": "lock-fill.svg",
        "pencil": "pencil.svg",
        // The main window
        "star": "star.svg",
        "star.fill": "star-fill.svg",
        "checkmark.circle": "checkmark-circle.svg",
        "arrow.right": "arrow-right.svg",
        "questionmark.circle": "questionmark-circle.svg",
        "gearshape": "gearshape.svg",
        "tablecells": "tablecells.svg",
        "lock.shield": "lock-shield.svg",
        "curlybraces": "curlybraces.svg",
        "terminal": "terminal.svg",
        "doc.text": "document-text.svg",
        "point.topleft.down.curvedto.point.bottomright.up": "mapping-curve.svg",
        "checkmark": "checkmark.svg",
        "square.and.arrow.down": "download.svg",
        "play.fill": "play-fill.svg",
        "bookmark": "bookmark.svg",
        "doc.on.clipboard": "clipboard.svg",
        "wand.and.stars": "magic-wand.svg",
        "circle.dashed": "circle-dashed.svg",
        "doc.text.magnifyingglass": "document-search.svg",
        "checkmark.shield": "checkmark-shield.svg",
        "chevron.down": "chevron-down.svg",
        "lifepreserver": "lifepreserver.svg",
        "book": "book.svg",
        "globe": "globe.svg",
        "envelope": "envelope.svg",
        "hand.raised": "hand-raised.svg",
        "info.circle": "info-circle.svg",
        "stethoscope": "stethoscope.svg",
        "arrow.down.circle": "arrow-down-circle.svg",
        // The Return key in key hints: drawn, since fonts draw the glyph at very different sizes
        "return": "return.svg"
    })

    // The icon's URL, or an empty URL for a name the table does not know.
    function source(name) {
        const file = table[name];
        return file ? Qt.resolvedUrl("icons/" + file) : "";
    }
}
