// What the in-process road tests set up as `make run` does: the shared demo
// configuration, the IM server over TLS with the build's test key, and the
// profile that points the client at the local REST and IM servers (and, when
// given, the conference server's port).
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <cstdio>
#include <memory>
#include <string>

#include "config/confconfig.h"
#include "impeer.h"
#include "restpeer.h"
#include "velmora_test_paths.h"

namespace roadtest {

// The demo configuration the local servers start from.
struct DemoConfig {
    QByteArray text;
    conferencepeer::ConferencePeerConfig conference;
    restpeer::RestPeerOptions rest;
};

// False, with the reason on stderr, when it cannot be read or names no
// account or no room.
inline bool ReadDemoConfig(DemoConfig& demo) {
    QFile file(QString::fromStdString(testpaths::DemoConfig()));
    if (!file.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "demo configuration: cannot read %s\n", testpaths::DemoConfig().c_str());
        return false;
    }
    demo.text = file.readAll();
    std::string error;
    if (!demo.conference.Parse(demo.text.toStdString(), &error) || !demo.rest.Parse(demo.text.toStdString(), &error) ||
        demo.conference.rooms.empty() || demo.conference.accounts.empty()) {
        fprintf(stderr, "demo configuration: %s\n", error.empty() ? "no account or room" : error.c_str());
        return false;
    }
    return true;
}

inline std::unique_ptr<ImPeer> StartTlsImPeer(const QByteArray& demo) {
    ImPeerConfig config;
    QString error;
    if (!config.Parse(demo, &error)) return nullptr;
    auto im = std::make_unique<ImPeer>(config);
    if (!im->startTls(0, QString::fromStdString(testpaths::TlsDir("/server.pem")), &error)) {
        fprintf(stderr, "IM server: %s\n", qPrintable(error));
        return nullptr;
    }
    return im;
}

// Written through the program's own settings; false when they cannot be saved.
inline bool WriteLocalProfile(const restpeer::RestPeer& rest, const ImPeer& im, int conferencePort = 0) {
    CConfConfig profile;
    profile.LoadConfig(nullptr);
    LoginParam login;
    profile.ReadLoginParam(login);
    login.SetServerAddr = 1;
    login.LastServerAddr = u"127.0.0.1";
    if (conferencePort > 0) login.ServerAddrLink.clear();
    login.WebServiceAddr = u"http://127.0.0.1/";
    const std::string base = "https://127.0.0.1:" + std::to_string(rest.TlsPort());
    login.HttpApiRootUrl = base + "/api";
    login.LocalRootUrl = base + "/local";
    login.RestCaFile = rest.CaFile();
    const std::string imAddress = "127.0.0.1:" + std::to_string(im.tlsPort());
    login.ImServiceAddr = std::u16string(imAddress.begin(), imAddress.end());
    login.ImUseTls = 1;
    login.ImCaFile = testpaths::TlsDir("/ca.pem");
    profile.WriteLoginParam(login);
    NetworkParam net;
    profile.ReadNetParam(net);
    net.UseProxy = 0;
    if (conferencePort > 0) {
        net.SetServerPort = 1;
        net.ServerPort = conferencePort;
    }
    profile.WriteNetParam(net);
    return profile.SaveConfig();
}

// Starts the scripted participant of `make run` (its own home under `home`)
// against the conference server on `conferencePort` and waits until it says
// it sits in room `roomNumber` with its test-pattern camera.
inline bool StartParticipant(QProcess& participant, const QString& home, int conferencePort, int roomNumber,
                             int waitMs) {
    QDir().mkpath(home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.remove("QT_SCALE_FACTOR");
    participant.setProcessEnvironment(env);
    participant.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    participant.start(QString::fromStdString(testpaths::BinDir("/peer_participant")),
                      {QString::number(conferencePort)});
    QByteArray said;
    QElapsedTimer timer;
    timer.start();
    while (!said.contains("JOINED") && participant.state() != QProcess::NotRunning && timer.elapsed() < waitMs) {
        participant.waitForReadyRead(50);
        QCoreApplication::processEvents();
        said += participant.readAllStandardOutput();
    }
    if (!said.contains("JOINED " + QByteArray::number(roomNumber))) {
        fprintf(stderr, "the scripted participant did not join: %s\n", said.constData());
        return false;
    }
    return true;
}

}  // namespace roadtest
