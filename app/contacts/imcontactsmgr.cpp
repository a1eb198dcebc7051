#include "contacts/imcontactsmgr.h"

namespace {
ImContactsMgr* g_instance = nullptr;
}

ImContactsMgr* ImContactsMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new ImContactsMgr;
    return g_instance;
}

ImContactsMgr* ImContactsMgr::getInstance() { return g_instance; }

void ImContactsMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

ImContactsMgr::ImContactsMgr(QObject* parent) : QObject(parent) {}

ImContactsMgr::~ImContactsMgr() = default;
