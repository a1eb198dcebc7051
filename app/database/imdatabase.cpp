#include "database/imdatabase.h"

#include <memory>

namespace {
std::unique_ptr<ImDatabase> g_instance;
}

ImDatabase* ImDatabase::createInstance() {
    if (!g_instance) g_instance.reset(new ImDatabase);
    return g_instance.get();
}

ImDatabase* ImDatabase::getInstance() { return g_instance.get(); }

void ImDatabase::destroyInstance() { g_instance.reset(); }
