// The servers and clients of the end-to-end meeting tests: the local
// conference server on the meeting configuration of meetingclient.h, with the
// stand-in media server beside it, both made through the real host; the
// client as the program runs it, signed in as alice (the room's host), and a
// scripted second participant, Bob. A test starts what it needs from SetUp
// (wrapped in ASSERT_NO_FATAL_FAILURE) and stops it from TearDown: the
// clients first, then the servers. UI thread.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "actions_join/meetingperson.h"
#include "conferencepeer.h"
#include "mediapeer.h"
#include "meetingclient.h"
#include "velmora_test_paths.h"

namespace meetingtest {

class MeetingServersTest : public ::testing::Test {
protected:
    // The media server, then the conference server with `options` (what the
    // test observes), which names the media server in its room log-in reply.
    void StartServers(conferencepeer::Options options) {
        m_factory = joinengine::MakePluginHost(testpaths::BinDir());
        ASSERT_NE(nullptr, m_factory);
        ASSERT_TRUE(m_media.Start(0));
        conferencepeer::ConferencePeerConfig config;
        std::string error;
        ASSERT_TRUE(config.Parse(kConfig, &error)) << error;
        m_peer = std::make_unique<conferencepeer::ConferencePeer>(m_factory, config);
        options.mediaAddr = "MEDIA:127.0.0.1:" + std::to_string(m_media.Port());
        ASSERT_TRUE(m_peer->Start(options));
    }
    // The host's client, signed in as alice; it has not entered the room.
    void MakeHost() {
        m_host = std::make_unique<Client>();
        ASSERT_TRUE(m_host->engine.Init(m_factory, m_peer->AddrLink(), u"alice"));
        m_host->engine.SetAccount("alice-pw");
    }
    // The second participant, Bob; it has not entered the room.
    void MakeGuest() {
        m_guest = std::make_unique<joinengine::Person>();
        ASSERT_TRUE(m_guest->engine.Init(m_factory, m_peer->AddrLink(), u"Bob"));
    }
    void StopClients() {
        m_guest.reset();
        m_host.reset();
    }
    // The servers, then the host they were made through; the clients must be
    // gone already.
    void StopServers() {
        m_peer.reset();
        m_media.Stop();
        if (m_factory) m_factory->Release();
        m_factory = nullptr;
    }

    // An observer for StartServers that notes every message the server takes
    // as "<sender> <message number>".
    std::function<void(DWORD, const TiXmlElement&)> NoteMessages() {
        return [this](DWORD sender, const TiXmlElement& cmd) {
            std::lock_guard<std::mutex> guard(m_seenMu);
            m_seen.push_back(std::to_string(sender) + " " + std::to_string(joinengine::CmdId(cmd)));
        };
    }
    // Waits until the server has noted `line`.
    bool Seen(const std::string& line) {
        return joinengine::WaitUntil([&] {
            std::lock_guard<std::mutex> guard(m_seenMu);
            return std::find(m_seen.begin(), m_seen.end(), line) != m_seen.end();
        });
    }
    DWORD HostId() { return m_host->engine.container.GetUserManager()->GetLocalUserID(); }

    IComponentFactory* m_factory = nullptr;
    mediapeer::MediaPeer m_media;
    std::unique_ptr<conferencepeer::ConferencePeer> m_peer;
    std::unique_ptr<Client> m_host;
    std::unique_ptr<joinengine::Person> m_guest;
    // What the test's observer noted, on the server's worker thread.
    std::mutex m_seenMu;
    std::vector<std::string> m_seen;
};

}  // namespace meetingtest
