#pragma once

#include <QStringList>

namespace pelto {

// Registers the fonts of the design system (Inter, DejaVu Sans Mono) from the app's own
// resources, so the views look the same whatever fonts the desktop has. Safe to call more than
// once; needs a QGuiApplication. Returns the families that were registered.
QStringList registerDesignFonts();

} // namespace pelto
