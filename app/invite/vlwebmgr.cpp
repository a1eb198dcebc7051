#include "invite/vlwebmgr.h"

namespace {
VlWebMgr* g_instance = nullptr;
}

VlWebMgr* VlWebMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlWebMgr;
    return g_instance;
}

VlWebMgr* VlWebMgr::getInstance() { return g_instance; }

void VlWebMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlWebMgr::VlWebMgr(QObject* parent) : QObject(parent) {}

VlWebMgr::~VlWebMgr() = default;
