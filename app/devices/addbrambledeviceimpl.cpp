/*
 * Drives the adding of a device by its id, from the typed text to the hand-over to
 * BrambleDeviceMgr. addDevice() checks the id against the local store and the connection, then
 * sends the request; slotAddDeviceResult() takes the verdict and slotDeviceInfo() the record.
 * m_rejectedIds links the two answers, so that a refused id is neither reported twice nor added.
 * The loading flag spans the whole exchange.
 */
#include "devices/addbrambledeviceimpl.h"

#include "database/hardwaredb.h"
#include "devices/brambledevicemgr.h"
#include "devices/r7bizservice.h"
#include "rest/hardwaredetail.h"
#include "shell/cvllanguagemanager.h"

namespace {
// The keys are plain ASCII, but the texts hold Chinese characters and must be decoded as UTF-8.
QString lan(const char* key, const char* text) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(text));
}
// Undoes the sign extension used toward the service: 0xFFFFFFFFFFFFFFFE becomes -2 again.
int low32(qlonglong id) { return static_cast<int>(static_cast<uint32_t>(static_cast<quint64>(id))); }
}  // namespace

AddBrambleDeviceImpl::AddBrambleDeviceImpl(QObject* parent) : QObject(parent) {
    R7::R7BizService* service = R7::R7BizService::getInstance();
    m_connections[0] =
        connect(service, &R7::R7BizService::signal_deviceAdded, this, &AddBrambleDeviceImpl::slotAddDeviceResult);
    m_connections[1] =
        connect(service, &R7::R7BizService::signal_deviceInfo, this, &AddBrambleDeviceImpl::slotDeviceInfo);
}

AddBrambleDeviceImpl::~AddBrambleDeviceImpl() {
    for (const QMetaObject::Connection& c : m_connections) disconnect(c);
}

void AddBrambleDeviceImpl::setLoading(bool loading) {
    // Signals only real changes, so a QML binding on loading is not triggered by a repeated value.
    if (m_loading == loading) return;
    m_loading = loading;
    emit loadingChanged(loading);
}

void AddBrambleDeviceImpl::addDevice(const QString& strBrambleID) {
    bool ok = false;
    int id = strBrambleID.toInt(&ok, 10);
    // Text that is no decimal int, for example 2147483648, becomes id 0 and goes through the same
    // steps as any other id.
    if (!ok) id = 0;
    HardwareDB* db = HardwareDB::getInstance();
    if (db && db->contains(HardwareDetail::Bramble, id)) {
        emit sigToastMsg(false, lan("VL10440", "该设备ID已添加"));
        return;
    }
    R7::R7BizService* service = R7::R7BizService::getInstance();
    if (!service->isConnected()) {
        emit sigToastMsg(false, lan("VL10393", "网络异常"));
        return;
    }
    setLoading(true);
    m_currentId = id;
    // Forgets an earlier refusal of this id; otherwise slotDeviceInfo() would discard the record
    // of a successful retry.
    m_rejectedIds.remove(id);
    // Toward the device service the id is sign-extended.
    if (!service->addR7Device(static_cast<uint64_t>(static_cast<int64_t>(id)))) setLoading(false);
}

void AddBrambleDeviceImpl::slotAddDeviceResult(qlonglong nBrambleId, bool bState, bool bValid) {
    // Must be recorded before the signal below, because the query it releases ends in
    // slotDeviceInfo(), which consults this set.
    if (!bState || !bValid) m_rejectedIds.insert(low32(nBrambleId));
    // Lets the service go on to the information query.
    emit R7::R7BizService::getInstance()->signal_deviceAddedCheck();
    QString message;
    if (!bState)
        message = lan("VL10343", "添加设备失败");
    else if (!bValid)
        message = lan("VL10273", "无效设备ID,请重新输入");
    // An accepted id keeps loading set; slotDeviceInfo() ends the wait.
    if (message.isEmpty()) return;
    setLoading(false);
    emit sigToastMsg(false, message);
}

void AddBrambleDeviceImpl::slotDeviceInfo(bool bState, R7::R7DeviceInfo deviceInfo) {
    setLoading(false);
    if (!bState) {
        // The information query of an id already answered as refused or not
        // valid fails too: that answer has been shown, and stays on screen.
        if (!m_rejectedIds.contains(m_currentId)) emit sigToastMsg(false, lan("VL10343", "添加设备失败"));
        return;
    }
    if (m_rejectedIds.contains(low32(static_cast<qlonglong>(deviceInfo.r7id)))) return;
    emit sigToastMsg(true, QString());
    if (BrambleDeviceMgr* mgr = BrambleDeviceMgr::getInstance()) mgr->addDevice(QVariant::fromValue(deviceInfo));
}
