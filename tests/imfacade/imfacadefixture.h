// Shared pieces of the IM business tests: a local IM server, the login
// configuration the facade reads, stand-ins for the application object (who
// is signed in, message boxes, logout, meeting state, clock) and a trace
// capture.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../support/eventwait.h"
#include "app_texts/shelltestenv.h"
#include "im/imbizservice.h"
#include "im/immicroservice.h"
#include "im/imshellhooks.h"
#include "im/imtbldevice.h"
#include "impeer.h"
#include "shell/shellservices.h"
#include "support/capturelogger.h"
#include "velmora_test_paths.h"

namespace imfacade {

inline bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    return testsupport::WaitUntil(done, ms * testsupport::kWaitScale);
}

inline ImPeerConfig demoConfig() {
    ImPeerConfig config;
    QString error;
    config.Load(QString::fromStdString(testpaths::DemoConfig()), &error);
    // The demo's answering friends and waiting messages are for `make run`.
    config.answering.clear();
    config.messages.clear();
    return config;
}

constexpr quint64 kAlice = 1001;
constexpr quint64 kBob = 1002;
constexpr quint64 kCarol = 1003;
// An id past 32 bits.
constexpr quint64 kWide = (quint64(1) << 32) + 5;

struct Box {
    MessageBoxCustomInfo info;
    bool question = false;
    bool modal = false;  // the program's blocking notice
};

// One signed-in client world: the peer, the configuration, the hooks.
class ImWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ImShellHooks& h = ImShellHooks::instance();
        h.isLogin = [this] { return m_user != 0; };
        h.userId = [this] { return m_user; };
        h.inMeeting = [this] { return m_inMeeting; };
        h.creatingMeetingUi = [this] { return m_creatingUi; };
        h.requestMeetingClose = [this] { m_events << QStringLiteral("close"); };
        h.logout = [this](bool keep) { m_events << QStringLiteral("logout:%1").arg(keep); };
        h.showBox = [this](const MessageBoxCustomInfo& info, bool question) {
            m_events << QStringLiteral("box");
            m_boxes.push_back({info, question});
        };
        h.execNotice = [this](const QString& title, const QString& text, const QString& buttonText) {
            m_events << QStringLiteral("box");
            Box notice;
            notice.info.title = title;
            notice.info.text = text;
            notice.info.okText = buttonText;
            notice.modal = true;
            m_boxes.push_back(notice);
        };
        h.closeAllBoxes = [this] { m_events << QStringLiteral("closeAll"); };
        h.now = [] { return QDateTime(QDate(2026, 3, 4), QTime(9, 7)); };
        ShellServices::setTraceLoggerProvider([this] { return &m_logger; });
        ImTblDevice* table = ImTblDevice::getInstance();
        table->setRetryBaseMs(1);
        ImMicroservice* c = ImBizService::getInstance()->connection();
        c->setRequestTimeout(5000);
        c->setReconnectInterval(10);
        clearDatabases();
    }

    void TearDown() override {
        ImBizService::getInstance()->logout();
        m_user = 0;
        m_peer.reset();
        QCoreApplication::processEvents();
        ImShellHooks::reset();
        ShellServices::reset();
        m_config.reset();
    }

    void startPeer(ImPeerConfig config) {
        m_peer = std::make_unique<ImPeer>(std::move(config));
        ASSERT_TRUE(m_peer->start(0));
    }
    void startPeer() { startPeer(demoConfig()); }

    // The login configuration: the IM address and the saved password; the
    // local server's plain port unless `caFile` names the authority of its
    // TLS port.
    void configure(const QString& address, const char* password, const QString& caFile = QString()) {
        if (!m_config) m_config = std::make_unique<shelltest::CoreConfigScope>();
        ShellServices::setTraceLoggerProvider([this] { return &m_logger; });
        LoginParam p;
        m_config->config().ReadLoginParam(p);
        p.ImServiceAddr = address.toStdU16String();
        p.UserPwd = password;
        p.SavePwd = 1;
        p.ImUseTls = caFile.isEmpty() ? 0 : 1;
        p.ImCaFile = caFile.toStdString();
        m_config->config().WriteLoginParam(p);
    }
    QString peerAddress() const { return QStringLiteral("127.0.0.1:%1").arg(m_peer->port()); }

    // Signs `user` in to the peer through the facade and waits for the
    // download and presence refresh to end.
    void signIn(quint64 user, const char* password) {
        m_user = user;
        configure(peerAddress(), password);
        QSignalSpy end(ImTblDevice::getInstance(), &ImTblDevice::updateContantEnd);
        ImBizService::getInstance()->init();
        ASSERT_TRUE(waitFor([&] { return end.count() > 0; })) << "download did not end";
    }

    static void clearDatabases() {
        QDir dir(ImTblDevice::databaseFolder());
        for (const QString& f : dir.entryList({QStringLiteral("contacts_*.db")}, QDir::Files)) dir.remove(f);
    }
    static QString dbPath(quint64 user) {
        return QDir(ImTblDevice::databaseFolder()).filePath(ImTblDevice::fileNameOf(user));
    }

    quint64 m_user = 0;
    bool m_inMeeting = false;
    bool m_creatingUi = false;
    QStringList m_events;
    std::vector<Box> m_boxes;
    CaptureLogger m_logger;
    std::unique_ptr<ImPeer> m_peer;
    std::unique_ptr<shelltest::CoreConfigScope> m_config;
};

}  // namespace imfacade
