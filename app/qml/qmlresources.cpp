#include "qml/qmlresources.h"

#include <QtGlobal>

#include "shell/skinimages.h"

// Resources compiled into a static library are registered by hand; once is
// enough, whoever asks first.
void initQmlResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(controls);
        Q_INIT_RESOURCE(windows);
        initSkinImages();
        return true;
    }();
    (void)registered;
}
