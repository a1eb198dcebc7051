// Shared helpers of the IM tests: hex, a bounded wait on the event loop and a
// connection wired to a local IM server.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <functional>
#include <memory>

#include "../support/eventwait.h"
#include "im/immicroservice.h"
#include "impeer.h"
#include "velmora_test_paths.h"

namespace imtest {

inline QByteArray hex(const std::string& s) { return QByteArray::fromStdString(s).toHex(' ').toUpper(); }
inline QByteArray hex(const QByteArray& b) { return b.toHex(' ').toUpper(); }
inline QByteArray unhex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Runs the event loop until `done` holds or the bound passes.
inline bool waitFor(const std::function<bool()>& done, int ms = 5000) { return testsupport::WaitUntil(done, ms); }

inline ImPeerConfig demoConfig() {
    ImPeerConfig config;
    QString error;
    config.Load(QString::fromStdString(testpaths::DemoConfig()), &error);
    // The demo's answering friends and waiting messages are for `make run`.
    config.answering.clear();
    config.messages.clear();
    return config;
}

struct Client {
    quint64 userId = 0;
    bool signedIn = true;
    QList<QByteArray> traces;
    std::unique_ptr<ImMicroservice> service;

    Client(quint64 id, const QString& mac = "00:11:22:33:44:55") : userId(id) {
        ImServiceContext ctx;
        ctx.trace = [this](const QByteArray& r) { traces.append(r); };
        ctx.isLogin = [this] { return signedIn; };
        ctx.userId = [this] { return userId; };
        ctx.macAddress = [mac] { return mac; };
        service = std::make_unique<ImMicroservice>(ctx);
    }
    bool traced(const char* part) const {
        for (const QByteArray& t : traces) {
            if (t.contains(part)) return true;
        }
        return false;
    }
};

inline QString credentialOf(const char* password) { return QString::fromLatin1(ImPeer::md5Hex(password)); }

}  // namespace imtest
