#include "home/vlsearchmgr.h"

namespace {
VlSearchMgr* g_instance = nullptr;
}

VlSearchMgr* VlSearchMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlSearchMgr;
    return g_instance;
}

VlSearchMgr* VlSearchMgr::getInstance() { return g_instance; }

void VlSearchMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VlSearchMgr::VlSearchMgr(QObject* parent) : QObject(parent) {}

VlSearchMgr::~VlSearchMgr() = default;

void VlSearchMgr::reload() { emit historyReloaded(); }

void VlSearchMgr::search(const QString& text) { emit searchRequested(text); }
