/*
 * Builds the hub on the first call and returns that same object afterwards.
 */
#include "shell/vlsignaler.h"

VLSignaler* VLSignaler::getInstance() {
    static VLSignaler instance;
    return &instance;
}
