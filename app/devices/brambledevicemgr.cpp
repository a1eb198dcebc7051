/*
 * Keeps the device list in step across four places: the local store (HardwareDB), the model shown,
 * the device service and the user's list on the web service. User actions enter through the public
 * methods, and most end in a slot that receives the service's or the REST action's answer.
 * syncDeviceList() fetches the server's list and merge() brings both sides to the same set of ids.
 * REST results count only while the key code they were requested with is still the current one.
 * Finish signals tell the window when to leave its busy state.
 */
#include "devices/brambledevicemgr.h"

#include <QDateTime>
#include <QMetaObject>

#include "database/hardwaredb.h"
#include "devices/bramblemodel.h"
#include "devices/r7bizservice.h"
#include "im/homerestenv.h"
#include "rest/hardwarehttpapiactions.h"
#include "shell/cvllanguagemanager.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/uithread.h"
#include "shell/vlerrormessage.h"
#include "shell/vlsignaler.h"

namespace {
// Set by createInstance() only. getInstance() does not create, so callers must expect null before
// creation and after destruction.
BrambleDeviceMgr* g_instance = nullptr;

constexpr int kBramble = HardwareDetail::Bramble;

QString lan(const char* key, const char* text) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(text));
}

// The signed-in user's user-centre key code; empty when not signed in with one.
QString currentKeyCode() {
    // Looked up anew on each call, so that a sign-out or a change of user shows when a late result
    // is compared.
    LoginUserMgr* users = LoginUserMgr::getInstance();
    LoginUser* user = users ? users->loginUser() : nullptr;
    return user ? user->ucKeyCode() : QString();
}

HardwareDetail bramble(int id, const QString& name, qlonglong addTime) {
    HardwareDetail detail;
    detail.setHardwareType(HardwareDetail::Bramble);
    detail.setHardwareId(id);
    detail.setHardwareName(name);
    detail.setAddTimestamp(addTime);
    return detail;
}

// The state number is cast without any mapping, so the device service's state values and
// BrambleStatus have to agree.
BrambleModelData row(int id, const QString& name, int state, qlonglong addTime) {
    BrambleModelData data;
    data.setBrambleId(id);
    data.setBrambleName(name);
    data.setBrambleStatus(static_cast<BrambleModelData::BrambleStatus>(state));
    data.setAddTimestamp(addTime);
    return data;
}

// Ids come back from the device service as 64 bits; only the low 32 count.
int low32(uint64_t id) { return static_cast<int>(static_cast<uint32_t>(id)); }
}  // namespace

// Holds the model, the three REST actions and the steps that several methods of the manager share.
// The actions are reused for every request; they are registered with HomeRestEnv and are not
// deleted here.
class BrambleDeviceMgrPrivate {
public:
    explicit BrambleDeviceMgrPrivate(BrambleDeviceMgr* owner)
        : q(owner),
          model(new BrambleModel(owner)),
          addAction(new HardwareAddHttpApiAction),
          listAction(new HardwareListHttpApiAction),
          delAction(new HardwareDelHttpApiAction) {
        // The casts give the three pointers the common base type that the braced list needs.
        for (CHttpApiAction* action :
             {static_cast<CHttpApiAction*>(addAction), static_cast<CHttpApiAction*>(listAction),
              static_cast<CHttpApiAction*>(delAction)}) {
            HomeRestEnv::addGcData(action);
            action->SetThreadPool(HomeRestEnv::threadPool());
        }
    }
    ~BrambleDeviceMgrPrivate() {
        // The collector frees them once no worker can call back.
        addAction->setNeedDelete(true);
        listAction->setNeedDelete(true);
        delAction->setNeedDelete(true);
    }

    // Removes the device from store and model; false when the store is
    // missing or its statement failed.
    bool removeLocalDevice(int id) {
        HardwareDB* db = HardwareDB::getInstance();
        // The store goes first: if its statement fails, the row stays in the list and neither
        // signal is sent.
        if (!db || !db->remove(kBramble, id)) return false;
        model->removeById(id);
        // Ids travel as sign-extended 64-bit values, so -2 goes out as 0xFFFFFFFFFFFFFFFE and
        // low32() turns it back into -2.
        emit VLSignaler::getInstance()->sig_r7DeviceDeleted(static_cast<uint64_t>(static_cast<int64_t>(id)));
        // Sent only on success. A caller that gets false has to end the window's wait itself.
        emit q->sigDeleteFinished();
        return true;
    }

    // The common checks of the REST results: the key code of a result's
    // request must be the current one. Returns the current key code, or empty
    // when the result is to be dropped.
    static QString acceptedKeyCode(const QString& requestKeyCode) {
        // Also guarantees merge() a store, which it uses without a check of its own.
        if (!LoginUserMgr::getInstance() || !LoginUserMgr::getInstance()->loginUser() || !HardwareDB::getInstance())
            return QString();
        const QString keyCode = currentKeyCode();
        // Differs when the user signed out or changed while the request was running; the old
        // user's result must not touch the present one's list.
        if (keyCode.isEmpty() || keyCode != requestKeyCode) return QString();
        return keyCode;
    }

    // Forms the union of both sides by id and deletes nothing. With ids 1 and 2 on the server and
    // 2 and 3 in the store, 3 is uploaded and 1 is inserted locally. Id 2 is left alone, even if
    // its name differs between the two.
    void merge(const QString& keyCode, const HardwareListHttpApiResponse& response) {
        HardwareDB* db = HardwareDB::getInstance();
        const QMap<int, HardwareDetail> server = response.hardwares.value(HardwareDetail::Bramble);
        const QMap<int, HardwareDetail> local = db->devicesOfType(kBramble);
        QVector<HardwareDetail> localOnly;
        for (auto it = local.constBegin(); it != local.constEnd(); ++it)
            if (!server.contains(it.key())) localOnly.append(HardwareDetail(it.value()));
        QVector<HardwareDetail> serverOnly;
        for (auto it = server.constBegin(); it != server.constEnd(); ++it)
            if (!local.contains(it.key())) serverOnly.append(HardwareDetail(it.value()));
        if (!localOnly.isEmpty()) {
            HardwareAddHttpApiParam param;
            param.keyCode = keyCode;
            param.hardwares = localOnly;
            addAction->SetThreadPool(HomeRestEnv::threadPool());
            addAction->Execute(&param);
        }
        if (!serverOnly.isEmpty()) {
            db->insertList(serverOnly);
            // Rebuilds the whole model from the store, so each row reads offline until the device
            // service reports states again.
            q->loadLocalDevices();
        }
    }

    BrambleDeviceMgr* q;
    BrambleModel* model;
    HardwareAddHttpApiAction* addAction;
    HardwareListHttpApiAction* listAction;
    HardwareDelHttpApiAction* delAction;
    QMetaObject::Connection connections[6];
};

BrambleDeviceMgr* BrambleDeviceMgr::createInstance() {
    if (!g_instance) g_instance = new BrambleDeviceMgr;
    return g_instance;
}

BrambleDeviceMgr* BrambleDeviceMgr::getInstance() { return g_instance; }

void BrambleDeviceMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

// The QObject base is already built at this point, so the private part can pass this on to the
// model.
BrambleDeviceMgr::BrambleDeviceMgr() : m_d(std::make_unique<BrambleDeviceMgrPrivate>(this)) {
    R7::R7BizService* service = R7::R7BizService::getInstance();
    m_d->connections[0] = connect(m_d->addAction, &CHttpApiAction::sigRequestResult, this,
                                  &BrambleDeviceMgr::slotBrambleAddHttpRequestResult);
    m_d->connections[1] = connect(m_d->listAction, &CHttpApiAction::sigRequestResult, this,
                                  &BrambleDeviceMgr::slotBrambleListHttpRequestResult);
    m_d->connections[2] = connect(m_d->delAction, &CHttpApiAction::sigRequestResult, this,
                                  &BrambleDeviceMgr::slotBrambleDelHttpRequestResult);
    m_d->connections[3] =
        connect(service, &R7::R7BizService::signal_localR7Device, this, &BrambleDeviceMgr::slotBrambleStatus);
    m_d->connections[4] =
        connect(service, &R7::R7BizService::signal_deviceNameSeted, this, &BrambleDeviceMgr::slotBrambleNameChanged);
    m_d->connections[5] = connect(VLSignaler::getInstance(), &VLSignaler::sig_r7StateChanged, this,
                                  &BrambleDeviceMgr::slotBrambleStatusChanged);
}

BrambleDeviceMgr::~BrambleDeviceMgr() {
    // Has to happen while m_d still exists. The QObject base would disconnect only after the
    // members are gone, and the slots work through m_d.
    for (const QMetaObject::Connection& c : m_d->connections) disconnect(c);
    // Covers an instance deleted by other means than destroyInstance().
    if (g_instance == this) g_instance = nullptr;
}

BrambleModel* BrambleDeviceMgr::brambleModel() const { return m_d->model; }

void BrambleDeviceMgr::loadLocalDevices() {
    // Cleared before the store is looked up, so without a store the list ends up empty instead of
    // showing old rows.
    m_d->model->clearRows();
    HardwareDB* db = HardwareDB::getInstance();
    if (!db) return;
    QVector<BrambleModelData> rows;
    const QMap<int, HardwareDetail> devices = db->devicesOfType(kBramble);
    // Stored records are shown as offline at first; slotBrambleStatus() and
    // slotBrambleStatusChanged() bring in the actual states.
    for (const HardwareDetail& device : devices)
        rows.append(row(device.hardwareId(), device.hardwareName(), BrambleModelData::BRAMBLESTATUS_OFFLINE,
                        device.addTimestamp()));
    m_d->model->appendRows(rows);
    m_d->model->sortRows();
}

// True means that an answer is on its way: slotBrambleStatus() receives it and emits
// sigSyncStatusFinished.
bool BrambleDeviceMgr::refresh() {
    VL_ASSERT_UI_THREAD();
    R7::R7BizService* service = R7::R7BizService::getInstance();
    // False also when nothing went out (no stored device): nothing to wait for.
    if (service->isConnected()) return service->getLocalR7Device();
    emit sigErrorMsg(lan("VL10473", "Failed to connect to server, please try again later"));
    return false;
}

bool BrambleDeviceMgr::addDevice(const QVariant& deviceInfo) {
    VL_ASSERT_UI_THREAD();
    // A variant of another type yields a default-constructed record here, not an error.
    const R7::R7DeviceInfo info = deviceInfo.value<R7::R7DeviceInfo>();
    const int id = low32(info.r7id);
    const QString name = QString::fromStdString(info.name);
    // One timestamp serves the store, the model row and the upload, so the add time is the same in
    // all of them.
    const qlonglong now = QDateTime::currentMSecsSinceEpoch();
    const HardwareDetail detail = bramble(id, name, now);
    if (HardwareDB* db = HardwareDB::getInstance()) db->insert(detail);
    // A second add of a listed id replaces its row rather than listing it twice.
    if (m_d->model->containsId(id)) m_d->model->removeById(id);
    m_d->model->appendRow(row(id, name, info.state, now));
    m_d->model->sortRows();
    // The device has been added by now; the text only tells the user that it is offline.
    if (info.state == BrambleModelData::BRAMBLESTATUS_OFFLINE)
        emit sigErrorMsg(
            lan("VL10441", "The device is not connected to the network,please set with Velmora mobile app."));
    // Without a key code the device stays local. A later syncDeviceList() with one finds it
    // missing on the server, and merge() uploads it.
    const QString keyCode = currentKeyCode();
    if (!keyCode.isEmpty()) {
        HardwareAddHttpApiParam param;
        param.keyCode = keyCode;
        param.hardwares = {detail};
        m_d->addAction->SetThreadPool(HomeRestEnv::threadPool());
        m_d->addAction->Execute(&param);
    }
    return true;
}

// Only sends the request. Model and store keep the old name until slotBrambleNameChanged() reports
// success.
bool BrambleDeviceMgr::editBrambleName(int nBrambleId, const QString& strBrambleName) {
    VL_ASSERT_UI_THREAD();
    return R7::R7BizService::getInstance()->setR7DeviceName(static_cast<uint64_t>(static_cast<int64_t>(nBrambleId)),
                                                            strBrambleName);
}

// Signed in, the server is asked first and the local copy goes only after it agrees, in
// slotBrambleDelHttpRequestResult(). Were the local copy removed while the server kept the device,
// the next merge() would bring it back.
bool BrambleDeviceMgr::delBramble(int nBrambleId) {
    VL_ASSERT_UI_THREAD();
    const QString keyCode = currentKeyCode();
    // Nobody is signed in, so there is no server list to ask and the removal completes within this
    // call.
    if (keyCode.isEmpty()) return m_d->removeLocalDevice(nBrambleId);
    HardwareDB* db = HardwareDB::getInstance();
    HardwareDetail detail;
    if (db && db->find(kBramble, nBrambleId, detail)) {
        HardwareDelHttpApiParam param;
        param.keyCode = keyCode;
        param.hardwares = {detail};
        m_d->delAction->SetThreadPool(HomeRestEnv::threadPool());
        m_d->delAction->Execute(&param);
    } else {
        // Nothing to send: the delete ends here, so the window's busy state does.
        emit sigDeleteFinished();
    }
    return true;
}

// The answer arrives in slotBrambleListHttpRequestResult(), which passes it to merge().
void BrambleDeviceMgr::syncDeviceList() {
    const QString keyCode = currentKeyCode();
    if (keyCode.isEmpty()) return;
    HardwareListHttpApiParam param;
    param.keyCode = keyCode;
    m_d->listAction->SetThreadPool(HomeRestEnv::threadPool());
    m_d->listAction->Execute(&param);
}

void BrambleDeviceMgr::slotBrambleStatus(QVariant var) {
    VL_ASSERT_UI_THREAD();
    // A variant of another type gives an empty list; the finish signal below is still sent, so the
    // window does not keep waiting.
    const QVector<R7::R7DeviceInfo> records = var.value<QVector<R7::R7DeviceInfo>>();
    QVector<BrambleModelData> rows;
    rows.reserve(records.size());
    for (const R7::R7DeviceInfo& r : records)
        rows.append(row(low32(r.r7id), QString::fromStdString(r.name), r.state, 0));
    m_d->model->updateRows(rows);
    emit sigSyncStatusFinished();
}

void BrambleDeviceMgr::slotBrambleStatusChanged(uint64_t nId, R7::Base::R7StateType state) {
    // A state pushed by the service changes one row. No finish signal follows, as no operation of
    // the window waits for it.
    m_d->model->setDataById(low32(nId), BrambleModel::BrambleStatusRole, static_cast<int>(state));
}

void BrambleDeviceMgr::slotBrambleNameChanged(uint64_t nId, QString strName, bool bSuccess) {
    if (bSuccess) {
        const int id = low32(nId);
        m_d->model->setDataById(id, BrambleModel::BrambleNameRole, strName);
        // The stored record with the new name, so its add time stays.
        if (HardwareDB* db = HardwareDB::getInstance()) {
            HardwareDetail detail;
            if (!db->find(kBramble, id, detail)) detail = bramble(id, strName, 0);
            detail.setHardwareName(strName);
            db->update(detail);
        }
    }
    // Sent for a failed rename too, because the window waits for it in either case.
    emit sigSyncStatusFinished();
}

void BrambleDeviceMgr::slotBrambleAddHttpRequestResult(int nResult, QVariant reqVar, QVariant /*respVar*/) {
    VL_ASSERT_UI_THREAD();
    const auto request = reqVar.value<HardwareAddHttpApiParam>();
    if (BrambleDeviceMgrPrivate::acceptedKeyCode(request.keyCode).isEmpty()) return;
    // Success needs no further step, since addDevice() and merge() upload only what was handled
    // locally before. After a failure the device stays in the list, and the next merge() sends it
    // again if the server still lacks it.
    if (nResult != 0) emit sigErrorMsg(VLErrorMessage::WebServiceResultToMsg(nResult));
}

void BrambleDeviceMgr::slotBrambleListHttpRequestResult(int nResult, QVariant reqVar, QVariant respVar) {
    VL_ASSERT_UI_THREAD();
    const auto request = reqVar.value<HardwareListHttpApiParam>();
    const QString keyCode = BrambleDeviceMgrPrivate::acceptedKeyCode(request.keyCode);
    if (keyCode.isEmpty()) return;
    // On an error the store and the model stay as they are.
    if (nResult != 0) {
        emit sigErrorMsg(VLErrorMessage::WebServiceResultToMsg(nResult));
        return;
    }
    m_d->merge(keyCode, respVar.value<HardwareListHttpApiResponse>());
}

void BrambleDeviceMgr::slotBrambleDelHttpRequestResult(int nResult, QVariant reqVar, QVariant /*respVar*/) {
    VL_ASSERT_UI_THREAD();
    const auto request = reqVar.value<HardwareDelHttpApiParam>();
    if (BrambleDeviceMgrPrivate::acceptedKeyCode(request.keyCode).isEmpty()) return;
    if (nResult != 0) {
        emit sigErrorMsg(VLErrorMessage::WebServiceResultToMsg(nResult));
        // The refused delete still ends: the window leaves its busy state.
        emit sigDeleteFinished();
        return;
    }
    // first() must not be called on an empty list. delBramble() puts exactly one device into its
    // request.
    if (request.hardwares.isEmpty()) {
        emit sigDeleteFinished();
        return;
    }
    // removeLocalDevice() sends the finish signal itself when it succeeds; sending it here only on
    // false keeps it to one per result.
    if (!m_d->removeLocalDevice(request.hardwares.first().hardwareId())) emit sigDeleteFinished();
}
