#include "shell/skinimages.h"

#include <QtGlobal>

// Naming the resources here also keeps them from being dropped at link time.
void initSkinImages() {
    static const bool done = [] {
        Q_INIT_RESOURCE(skin);
        Q_INIT_RESOURCE(qss);
        return true;
    }();
    (void)done;
}
