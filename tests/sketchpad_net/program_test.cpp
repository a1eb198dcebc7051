// peer_whiteboard as a process: prints its port, lets a participant with the
// demo room's GUID and its check code log in, ends on end of input.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>

#include "../support/posttoui.h"
#include "clientsocket.h"
#include "conferencepeerconfig.h"
#include "nexel32/host.h"
#include "support/eventwait.h"
#include "velmora_test_paths.h"
#include "wbfakes.h"
#include "wsessionmanager.h"

// Starts the server program as a child process, reads the port it prints, and logs in one user of
// room 5002 through a real session manager and socket. Closing the child's input then has to make
// it exit normally with code 0.
TEST(PeerWhiteboardProgram, PrintsItsPortAndAcceptsTheDemoRoomsUsers) {
    conferencepeer::ConferencePeerConfig config;
    ASSERT_TRUE(config.Load(testpaths::DemoConfig(), nullptr));
    QProcess server;
    server.setProgram(QString::fromStdString(testpaths::BinDir("/peer_whiteboard")));
    // Port 0 lets the system choose a free port, which is why the number has to be read from the
    // output.
    server.setArguments({"--port", "0", "--config", QString::fromStdString(testpaths::DemoConfig())});
    server.start();
    ASSERT_TRUE(server.waitForStarted(5000));
    QByteArray out;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        // Output can arrive in pieces, so it is collected until a full line is there. A server
        // that has already exited ends the wait as well.
        out += server.readAllStandardOutput();
        return out.contains('\n') || server.state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(out.startsWith("PORT ")) << out.constData();
    // Takes what stands between the five characters of "PORT " and the line end: "PORT 40123"
    // gives 40123.
    const int port = out.mid(5, out.indexOf('\n') - 5).trimmed().toInt();
    ASSERT_GT(port, 0);

    nexel32::HostOptions options;
    IComponentFactory* host = nullptr;
    ASSERT_TRUE(SUCCEEDED(nexel32::CreateComponentFactory(options, &host)));
    {
        HRESULT hr = E_FAIL;
        FRAMEWORKSDK::INonDelegatingUnknown* object = CWSessionManager::Create(nullptr, host, &hr);
        object->NonDelegatingAddRef();
        auto* sm = static_cast<ISessionManager2*>(static_cast<CWSessionManager*>(object));
        sm->Start(0);
        {
            // The inner scope destroys the socket before the session manager is stopped below.
            RecordingModel model;
            ClientSocket socket;
            socket.Bind(sm, host, nullptr, GRAIN_NOTIFY{}, &testsupport::PostToUi);
            socket.SetResponse(&model);
            const std::string addr = "TCP:127.0.0.1:" + std::to_string(port);
            ASSERT_TRUE(socket.Connect(config.WhiteboardGuid(5002), 1002, config.WhiteboardCheckCode(5002, 1002),
                                       config.whiteboard.appId, addr.c_str()));
            EXPECT_TRUE(testsupport::WaitUntil([&] { return socket.GetState() == ClientSocket::kStateLoggedIn; }));
        }
        sm->Stop();
        object->NonDelegatingRelease();
    }
    host->Release();
    server.closeWriteChannel();
    ASSERT_TRUE(server.waitForFinished(10000));
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
}
