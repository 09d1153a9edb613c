/*
 * Imports two static QML plugins; calling the empty function links this unit in.
 */
#include "QuickInjectQml.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QRVUIPlugin)
Q_IMPORT_QML_PLUGIN(Pelto_QuickInjectPlugin)

namespace pelto {

void importQuickInjectQml() {}

} // namespace pelto
