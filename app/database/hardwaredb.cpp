#include "database/hardwaredb.h"

#include <memory>

namespace {
std::unique_ptr<HardwareDB> g_instance;
}

HardwareDB* HardwareDB::createInstance() {
    if (!g_instance) g_instance.reset(new HardwareDB);
    return g_instance.get();
}

HardwareDB* HardwareDB::getInstance() { return g_instance.get(); }

void HardwareDB::destroyInstance() { g_instance.reset(); }
