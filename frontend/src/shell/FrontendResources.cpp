/*
 * Registers the compiled-in resources once per process; the helper sits outside the namespace
 * because Q_INIT_RESOURCE requires that.
 */
#include "shell/FrontendResources.h"

#include <QtGlobal>

static void InitResourcesOnce() {
    Q_INIT_RESOURCE(quorvane_frontend_resources);
    Q_INIT_RESOURCE(quorvane_frontend_translations);
}

namespace Quorvane::ui {

void InitFrontendResources() {
    // The static's initialiser runs on the first call only, and C++ makes it thread-safe.
    static const bool done = (InitResourcesOnce(), true);
    (void)done;
}

}  // namespace Quorvane::ui
