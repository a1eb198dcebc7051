/*
 * Connects the device list window to BrambleDeviceMgr and tracks whether an operation is running.
 * refresh(), editBrambleName() and delBramble() raise loading, call the manager and drop the flag
 * themselves only if it returns false; otherwise the manager's finish signals drop it through the
 * slots. The manager's error texts are passed on unchanged through sigErrorMsg.
 */
#include "devices/brambledeviceimpl.h"

#include "devices/brambledevicemgr.h"
#include "devices/vladdbrambledevicewinmgr.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"

BrambleDeviceImpl::BrambleDeviceImpl(QObject* parent) : QObject(parent) {
    BrambleDeviceMgr* mgr = BrambleDeviceMgr::getInstance();
    // Without a manager the connection handles stay empty; disconnecting those in the destructor
    // does nothing.
    if (!mgr) return;
    m_connections[0] = connect(mgr, &BrambleDeviceMgr::sigErrorMsg, this, &BrambleDeviceImpl::sigErrorMsg);
    m_connections[1] =
        connect(mgr, &BrambleDeviceMgr::sigSyncStatusFinished, this, &BrambleDeviceImpl::slotSyncStatusFinished);
    m_connections[2] = connect(mgr, &BrambleDeviceMgr::sigModifyBrambleNameFinished, this,
                               &BrambleDeviceImpl::slotModifyBrambleNameFinished);
    m_connections[3] =
        connect(mgr, &BrambleDeviceMgr::sigDeleteFinished, this, &BrambleDeviceImpl::slotDeleteBrambleFinished);
}

BrambleDeviceImpl::~BrambleDeviceImpl() {
    for (const QMetaObject::Connection& c : m_connections) disconnect(c);
}

void BrambleDeviceImpl::setLoading(bool loading) {
    if (m_loading == loading) return;
    m_loading = loading;
    emit loadingChanged(loading);
}

QUrl BrambleDeviceImpl::productSiteUrl() const { return GuiCommon::productHomeUrl(); }

void BrambleDeviceImpl::addDevice() {
    if (VlAddBrambleDeviceWinMgr* mgr = VlAddBrambleDeviceWinMgr::getInstance()) mgr->show();
}

void BrambleDeviceImpl::refresh() {
    setLoading(true);
    BrambleDeviceMgr* mgr = BrambleDeviceMgr::getInstance();
    // False also covers the case that there was nothing to ask for, so no text is added here; for
    // a lost connection the manager sends its own.
    if (!mgr || !mgr->refresh()) setLoading(false);
}

void BrambleDeviceImpl::editBrambleName(int nBrambleId, const QString& strBrambleName) {
    setLoading(true);
    BrambleDeviceMgr* mgr = BrambleDeviceMgr::getInstance();
    if (!mgr || !mgr->editBrambleName(nBrambleId, strBrambleName)) setLoading(false);
}

void BrambleDeviceImpl::delBramble(int nBrambleId) {
    // Raised before the call because the manager can finish inside it: without a key code it
    // removes the device and emits sigDeleteFinished at once. Setting the flag afterwards would
    // leave it on for good.
    setLoading(true);
    BrambleDeviceMgr* mgr = BrambleDeviceMgr::getInstance();
    if (mgr && mgr->delBramble(nBrambleId)) return;
    setLoading(false);
    emit sigErrorMsg(CVLLanguageManager::getInstance()->text(QStringLiteral("VL10149"),
                                                             QStringLiteral("Failed to remove,please try again")));
}

// Ends a rename as well as a refresh, since the manager answers a name change with
// sigSyncStatusFinished.
void BrambleDeviceImpl::slotSyncStatusFinished() { setLoading(false); }

void BrambleDeviceImpl::slotModifyBrambleNameFinished() { setLoading(false); }

void BrambleDeviceImpl::slotDeleteBrambleFinished() { setLoading(false); }
