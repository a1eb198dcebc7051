/*
 * Keeps one flag in a private data object and announces it when it changes.
 */
#include "shell/shareconfig.h"

class ShareConfigPrivate {
public:
    bool hideVelmoraWin = false;
};

ShareConfig::ShareConfig(QObject* parent) : QObject(parent), d(new ShareConfigPrivate) {}

ShareConfig::~ShareConfig() = default;

bool ShareConfig::hideVelmoraWin() const { return d->hideVelmoraWin; }

void ShareConfig::setHideVelmoraWin(bool hideVelmoraWin) {
    // Without this, a write of the same value would re-run bindings.
    if (d->hideVelmoraWin == hideVelmoraWin) return;
    // Stored before the signal, so receivers already read the new value.
    d->hideVelmoraWin = hideVelmoraWin;
    emit hideVelmoraWinChanged(hideVelmoraWin);
}
