// The local account web service with a signed-in user and the invitation
// text requesters bound to it, for the invitation tests.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <memory>
#include <string>
#include <vector>

#include "../support/eventwait.h"
#include "actions/confdatacontainer.h"
#include "app_texts/shelltestenv.h"
#include "config/confconfig.h"
#include "invite/dynamictemplatecontentimpl.h"
#include "invite/userinvitecontentimpl.h"
#include "shell/loginusermgr.h"
#include "soappeer.h"
#include "velmora_test_paths.h"
#include "webservice/webservice.h"

namespace invitetest {

// Passed to WaitUntil as the bound of one wait in resultOf(), so a missing answer costs 20 seconds
// before the test reports it.
constexpr int kWaitMs = 20000;

// One result as it was handed over.
struct Result {
    // A short tag chosen by the connecting lambda ("copy", "email", "userCopy" or "userEmail"),
    // not the name of the Qt signal.
    QString signal;
    uint id = 0;
    bool success = false;
    // Filled from the "userEmail" signal; the other three connections pass a null QString.
    QString email;
    QString content;
    bool onUiThread = false;
};

// SetUp builds from the bottom up, because each step takes the one before: the peer gives the
// port, the web service connects to it, and the two requesters take that service or its container.
// Their four result signals all end in record(), and resultOf() picks from m_results by request
// id.
class InviteTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_peerConfig.Load(testpaths::DemoConfig(), &error)) << error;
        ASSERT_TRUE(m_peer.Start(m_peerConfig, 0, 0, &error)) << error;
        m_config.InitConfig();
        m_container.Init(nullptr, nullptr, &m_config, nullptr, nullptr, nullptr);
        ASSERT_EQ(1, m_ws.Init("http://127.0.0.1:" + std::to_string(m_peer.Port()) + "/ParlaneApi/plService"));
        m_container.SetGlobalWebService(&m_ws);
        if (LoginUserMgr::getInstance() == nullptr) LoginUserMgr::createInstance();
        LoginUserMgr::getInstance()->loginUser()->setDisplayName(QString::fromUtf8("Ann \"A\" \\ Ä"));

        m_meeting = std::make_unique<DynamicTemplateContentImpl>(nullptr, &m_ws);
        m_user = std::make_unique<UserInviteContentImpl>(nullptr, &m_container);
        // With m_receiver as context, a signal emitted on another thread is queued to the
        // receiver's thread. It is then delivered while that thread runs its event loop, so
        // m_results needs no lock.
        QObject::connect(m_meeting.get(), &DynamicTemplateContentImpl::copyTemplateResult, &m_receiver,
                         [this](uint id, bool ok, QString text) { record("copy", id, ok, QString(), text); });
        QObject::connect(m_meeting.get(), &DynamicTemplateContentImpl::emailTemplateResult, &m_receiver,
                         [this](uint id, bool ok, QString text) { record("email", id, ok, QString(), text); });
        QObject::connect(m_user.get(), &UserInviteContentImpl::sigCopyContentResult, &m_receiver,
                         [this](uint id, bool ok, QString text) { record("userCopy", id, ok, QString(), text); });
        QObject::connect(
            m_user.get(), &UserInviteContentImpl::sigEmailContentResult, &m_receiver,
            [this](uint id, bool ok, QString email, QString text) { record("userEmail", id, ok, email, text); });
    }
    void TearDown() override {
        m_meeting.reset();
        m_user.reset();
        LoginUserMgr::getInstance()->loginUser()->setDisplayName(QString());
    }

    void record(const char* signal, uint id, bool ok, const QString& email, const QString& text) {
        m_results.push_back({QString::fromLatin1(signal), id, ok, email, text,
                             QThread::currentThread() == QCoreApplication::instance()->thread()});
    }
    // The one result of `id`, after waiting for it.
    Result resultOf(uint id) {
        // The expectation does not stop the function: after a timeout it goes on, the count below
        // is 0, and a default Result is returned.
        EXPECT_TRUE(testsupport::WaitUntil(
            [&] {
                for (const Result& r : m_results)
                    if (r.id == id) return true;
                return false;
            },
            kWaitMs));
        // Keeps the event loop turning for twenty more rounds, so that a second result for the
        // same id is seen and fails the count of 1.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Result found;
        int count = 0;
        for (const Result& r : m_results) {
            if (r.id != id) continue;
            found = r;
            ++count;
        }
        EXPECT_EQ(count, 1) << "results of request " << id;
        return found;
    }
    void setLanguage(int language) {
        // Reads the whole parameter block first, so that writing it back changes nothing but the
        // language.
        SysParam sys;
        m_shellConfig.config().ReadSysParam(sys);
        sys.Language = static_cast<uint16_t>(language);
        m_shellConfig.config().WriteSysParam(sys);
    }

    shelltest::CoreConfigScope m_shellConfig;
    soappeer::SoapPeerConfig m_peerConfig;
    soappeer::SoapPeer m_peer;
    CConfConfig m_config;
    CConfDataContainer m_container;
    CWebService m_ws;
    QObject m_receiver;
    // Declared after the service, container and receiver, so both requesters are destroyed before
    // the objects they use.
    std::unique_ptr<DynamicTemplateContentImpl> m_meeting;
    std::unique_ptr<UserInviteContentImpl> m_user;
    std::vector<Result> m_results;
};

}  // namespace invitetest
