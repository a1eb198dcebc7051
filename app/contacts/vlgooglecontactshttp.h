// VlGoogleContactsHttp: reads a Google account's contacts feed with a bearer
// token on the REST pool and hands the entries (VlGoogleContacts) to the UI
// thread. The token travels only in the Authorization header.
//
// Thread: made and used on the UI thread; OnHttpApiActionResult on a worker.
#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

#include "config/velmoragcdata.h"
#include "im/imsenddata.h"
#include "rest/ihttpapiactionnotify.h"

class RawHttpApiAction;

struct VlGoogleContacts {
    quint64 userId = 0;
    QList<Im::FriendImportInfo> contacts;
};
Q_DECLARE_METATYPE(VlGoogleContacts)

class VlGoogleContactsHttp : public QObject, public VelmoraGcData, public IHttpApiActionNotify {
    Q_OBJECT
public:
    explicit VlGoogleContactsHttp(QObject* parent = nullptr);
    ~VlGoogleContactsHttp() override;

    // False (nothing sent) without a signed-in user, configuration or token.
    bool requestContacts(const QString& token);

    void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) override;

signals:
    void sigHttpApiResult(int nResult, QVariant varInfo);

private:
    std::unique_ptr<RawHttpApiAction> m_action;
};
