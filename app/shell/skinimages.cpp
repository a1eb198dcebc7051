#include "shell/skinimages.h"

#include <QtGlobal>

// Naming the resource here also keeps it from being dropped at link time.
void initSkinImages() {
    static const bool done = [] {
        Q_INIT_RESOURCE(skinimages);
        return true;
    }();
    (void)done;
}
