#include "AppResources.h"

#include <QtCore/qglobal.h>

#include <mutex>

// Q_INIT_RESOURCE must not be used inside a namespace.
static void initPeltoResources() {
    Q_INIT_RESOURCE(pelto);
}

namespace pelto {

void registerAppResources() {
    static std::once_flag once;
    std::call_once(once, initPeltoResources);
}

} // namespace pelto
