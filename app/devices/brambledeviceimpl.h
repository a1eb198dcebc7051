// BrambleDeviceImpl: the logic object of the device list window's content
// (QML type of VlImpl 1.0). It starts the device manager's operations and
// keeps `loading` true until the manager's finish signal of the operation,
// or drops it at once when the operation did not start; errors come as
// texts for a toast.
//
// Thread: the UI thread.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QUrl>

class BrambleDeviceImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    // The product site's home behind the banner (empty without a web-service
    // address).
    Q_PROPERTY(QUrl productSiteUrl READ productSiteUrl CONSTANT)
public:
    explicit BrambleDeviceImpl(QObject* parent = nullptr);
    ~BrambleDeviceImpl() override;

    bool loading() const { return m_loading; }
    void setLoading(bool loading);
    QUrl productSiteUrl() const;

    Q_INVOKABLE void addDevice();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void editBrambleName(int nBrambleId, const QString& strBrambleName);
    Q_INVOKABLE void delBramble(int nBrambleId);

signals:
    void loadingChanged(bool loading);
    void sigErrorMsg(QString errorMsg);

public slots:
    void slotSyncStatusFinished();
    void slotModifyBrambleNameFinished();
    void slotDeleteBrambleFinished();

private:
    bool m_loading = false;
    QMetaObject::Connection m_connections[4];
};
