// VlHomeHttp: base of the meeting REST wrappers. A wrapper owns one engine
// action, runs it on the application's REST pool and turns each result into
// one Qt signal on its own thread. The pool callback only copies the records
// and hands them over; every decision (in-flight flag, paging, whether the
// result belongs to the current login) is taken on the wrapper's thread.
// Owners hand a wrapper to the collector and mark it when they are done; the
// collector deletes it once the grace period has passed since the mark.
//
// Thread: made and used on the UI thread; OnHttpApiActionResult on a worker.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include "config/velmoragcdata.h"
#include "rest/ihttpapiactionnotify.h"

class CHttpApiAction;

class VlHomeHttp : public QObject, public VelmoraGcData, public IHttpApiActionNotify {
    Q_OBJECT
public:
    explicit VlHomeHttp(QObject* parent = nullptr);
    ~VlHomeHttp() override;

    // The key code of the signed-in user (empty when nobody is signed in).
    static QString currentKeyCode();

signals:
    // Worker to owner thread only; delivered queued.
    void workerResult(int nResult, QVariant param, QVariant response, QString keyCode, quint64 requestId);

protected:
    int64_t currentTime() const override;
    // Binds the action to the pool and to this receiver.
    void bindAction(CHttpApiAction* action);
    // False when there was no pool to run requests on.
    bool hasPool() const { return m_hasPool; }
    // On the wrapper's thread, once per result.
    virtual void onResult(int nResult, const QVariant& param, const QVariant& response, const QString& keyCode,
                          quint64 requestId) = 0;

private slots:
    void deliver(int nResult, QVariant param, QVariant response, QString keyCode, quint64 requestId);

private:
    bool m_hasPool = false;
};
