#include "app/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function at global scope.
static void InitVudToolResources() {
    Q_INIT_RESOURCE(vudtool);
}

namespace vud {

void InitResources() {
    static const bool done = (InitVudToolResources(), true);
    (void)done;
}

}  // namespace vud
