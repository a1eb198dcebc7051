/*
 * Tracks the profiles of web views without owning them and clears their cookies on request. The
 * list holds QPointers, which turn null when a profile is destroyed, so windows need not
 * unregister.
 */
#include "invite/vlwebmgr.h"

#include "web/vlwebmodule.h"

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

void VlWebMgr::addProfile(QObject* profile) {
    if (profile == nullptr) return;
    // Destroyed entries compare as null, so a new profile is never taken for a dead one.
    for (const QPointer<QObject>& p : m_profiles)
        if (p == profile) return;
    m_profiles.append(profile);
}

int VlWebMgr::profileCount() const {
    int n = 0;
    for (const QPointer<QObject>& p : m_profiles)
        if (!p.isNull()) ++n;
    return n;
}

void VlWebMgr::deleteAllCookies() {
    QList<QPointer<QObject>> alive;
    for (const QPointer<QObject>& p : m_profiles)
        if (!p.isNull()) alive.append(p);
    // Dead entries are removed only here; until then profileCount has to skip them.
    m_profiles = alive;
    // No profile: no web page was shown, nothing to delete or load.
    for (const QPointer<QObject>& p : m_profiles) VLWebModule::deleteProfileCookies(p.data());
}
