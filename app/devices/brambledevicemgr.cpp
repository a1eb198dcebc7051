#include "devices/brambledevicemgr.h"

namespace {
BrambleDeviceMgr* g_instance = nullptr;
}

BrambleDeviceMgr* BrambleDeviceMgr::createInstance() {
    if (!g_instance) g_instance = new BrambleDeviceMgr;
    return g_instance;
}

BrambleDeviceMgr* BrambleDeviceMgr::getInstance() { return g_instance; }

void BrambleDeviceMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void BrambleDeviceMgr::syncDeviceList() {}
