// vlClientUpgrade: one version check. start() reads the query's inputs (the
// client's product id and build number, the language), sends the request
// from a thread of its own and answers on the relay with exactly one
// response code per check: 1 no usable answer (not sent, a failed request,
// 15 s without a reply, a service error, an unknown upgrade flag), 2
// advised, 3 mandatory, 4 no update needed. Each check has a tag: a reply
// to an earlier check, or one after the time-out, is dropped.
//
// Thread: the UI thread; connect2server runs on the query thread.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "shell/upgradedata.h"
#include "vlclock/vldelaytimer.h"

class vlConnectServerThread;

class vlClientUpgrade : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        int language = 0;  // 1 English, 2 Simplified Chinese
        QString buildNum;
        QString productId;
    };

    static constexpr int kTimeoutMs = 15000;

    explicit vlClientUpgrade(QObject* parent = nullptr);
    ~vlClientUpgrade() override;

    // Where the inputs come from; by default the client configuration and
    // the language manager.
    void setInputs(std::function<Inputs()> inputs) { m_inputs = std::move(inputs); }

    bool start();
    // On the query thread: checks the inputs and sends; false when nothing
    // was sent.
    bool connect2server(const Inputs& inputs, quint64 tag);

public slots:
    void requestServerTimeout();

private:
    static Inputs configuredInputs();
    void onResult(long res, const UpgradeData& data, quint64 tag);
    void finish(quint64 tag, int code);

    std::function<Inputs()> m_inputs;
    Inputs m_current;
    quint64 m_tag = 0;
    bool m_answered = true;
    VLDelayTimer m_timeout;
    QList<QPointer<vlConnectServerThread>> m_threads;
};
