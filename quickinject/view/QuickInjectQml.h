#pragma once

namespace pelto {

// Makes the static QML modules QRVUI and Pelto.QuickInject known to this process's QML engines;
// call before loading a view that imports them. The imports live in one unit, so every program
// that loads such a view links them exactly once.
void importQuickInjectQml();

} // namespace pelto
