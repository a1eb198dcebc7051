// BrambleDeviceMgr: the process-wide keeper of the signed-in user's Bramble
// devices for the device windows. It owns their list model and keeps it in
// step with the local hardware store, the account's device list at the
// user-centre REST API, the device service (states, renaming) and the signal
// hub (pushed states). Every refresh, rename and delete ends with its finish
// signal, after any error text.
//
// Thread: the UI thread (REST results arrive queued from the REST pool).
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>

#include "devices/r7records.h"

class BrambleModel;
class BrambleDeviceMgrPrivate;

class BrambleDeviceMgr : public QObject {
    Q_OBJECT
public:
    static BrambleDeviceMgr* createInstance();
    static BrambleDeviceMgr* getInstance();
    // A second call does nothing.
    static void destroyInstance();
    ~BrambleDeviceMgr() override;

    // Rebuilds the model from the hardware store: every device offline,
    // newest first.
    void loadLocalDevices();
    // Asks the device service for the states of the user's devices; false
    // (with an error text) when it is not connected or nothing went out.
    bool refresh();
    // Takes a device the add flow confirmed (a QVariant of R7::R7DeviceInfo)
    // into store, model and, when signed in with a key code, the account.
    bool addDevice(const QVariant& deviceInfo);
    // Asks the device to take the name; the row follows its answer.
    bool editBrambleName(int nBrambleId, const QString& strBrambleName);
    // Removes the device from the account (signed in with a key code) or
    // locally.
    bool delBramble(int nBrambleId);
    // Fetches the account's list and merges it with the store: local-only
    // devices go up in one add request, server-only ones are stored.
    void syncDeviceList();

    Q_INVOKABLE BrambleModel* brambleModel() const;

signals:
    void sigErrorMsg(QString errorMsg);
    void sigSyncStatusFinished();
    void sigDeleteFinished();
    void sigModifyBrambleNameFinished();

public slots:
    void slotBrambleStatus(QVariant var);
    void slotBrambleStatusChanged(uint64_t nId, R7::Base::R7StateType state);
    void slotBrambleNameChanged(uint64_t nId, QString strName, bool bSuccess);
    void slotBrambleAddHttpRequestResult(int nResult, QVariant reqVar, QVariant respVar);
    void slotBrambleListHttpRequestResult(int nResult, QVariant reqVar, QVariant respVar);
    void slotBrambleDelHttpRequestResult(int nResult, QVariant reqVar, QVariant respVar);

private:
    BrambleDeviceMgr();
    friend class BrambleDeviceMgrPrivate;
    std::unique_ptr<BrambleDeviceMgrPrivate> m_d;
};
