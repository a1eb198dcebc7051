#include "im/imtbldevice.h"

ImTblDevice* ImTblDevice::getInstance() {
    static ImTblDevice instance;
    return &instance;
}
