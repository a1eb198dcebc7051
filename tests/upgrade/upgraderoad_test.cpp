// The upgrade road as `make run UPDATE=newer` gives it: the check asks the
// local account web service, whose offer points at the local download
// server over TLS; the prompt, Upgrade, the download with its progress, and
// what the client does with a package whose offer names no checksum (it
// says where the package is and runs nothing). An older offer ends in "up
// to date"; a check from the menu with the service down says so.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <memory>

#include "actions/confdatacontainer.h"
#include "config/confconfig.h"
#include "database/cvelmoradb.h"
#include "httppeer.h"
#include "readbytes.h"
#include "shell/singletonreciver.h"
#include "soappeer.h"
#include "support/eventwait.h"
#include "upgrade/getclientversionservice.h"
#include "upgrade/upgradeimpl.h"
#include "upgrade/upgradequit.h"
#include "velmora_test_paths.h"
#include "webservice/webservice.h"

namespace {

class UpgradeRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CVelmoraDb::getInstance()->open());
        // A package of a few chunks, so that progress is reported on the way.
        package = QByteArray("#!/bin/sh\nexit 0\n") + QByteArray(300000, '#');
        ASSERT_TRUE(download.Start(0));
        std::string error;
        ASSERT_TRUE(download.StartTls(testpaths::TlsDir("/server.pem"), 0, &error)) << error;
        httppeer::Route route;
        route.body = package.toStdString();
        download.SetRoute("/Velmora.run", route);
        QFile::remove(downloadClient::installerPath("3.9.0"));

        upgradequit::setHandler([this] { ++quits; });
        UpgradeImpl::Hooks hooks;
        hooks.meetingWindowVisible = [] { return false; };
        hooks.inMeeting = [] { return false; };
        hooks.starter = [this](const QString&, const QStringList&) {
            ++started;
            return 0;
        };
        hooks.showFile = [this](const QString& path) { shown << path; };
        hooks.information = [this](const MessageBoxInfo& info) { infos.push_back(info); };
        impl.setHooks(hooks);
        impl.downloader()->setCaFile(QString::fromStdString(testpaths::TlsDir("/ca.pem")));
        vlClientUpgrade::Inputs inputs;
        inputs.productId = QStringLiteral("VLWIN001");
        inputs.buildNum = QStringLiteral("30803");
        inputs.language = 1;
        impl.action()->query()->setInputs([inputs] { return inputs; });
    }
    void TearDown() override {
        GetClientVersionService::getInstance()->withdraw();
        upgradequit::setHandler({});
    }

    // The web service with the demo configuration, offering `build`.
    void StartService(int build) {
        std::string error;
        ASSERT_TRUE(serviceConfig.Load(testpaths::DemoConfig(), &error)) << error;
        serviceConfig.offeredBuild = build;
        serviceConfig.versionNum = "3.9.0";
        serviceConfig.adress = "https://127.0.0.1:" + std::to_string(download.TlsPort()) + "/Velmora.run";
        serviceConfig.upgrade = "0";
        serviceConfig.explains = "Velmora 3.9.0";
        ASSERT_TRUE(service.Start(serviceConfig, 0, 0, &error)) << error;
        config.InitConfig();
        container.Init(nullptr, nullptr, &config, nullptr, nullptr, nullptr);
        ws.m_dwRetryCount = 0;
        ASSERT_EQ(1, ws.Init("http://127.0.0.1:" + std::to_string(service.Port()) + "/ParlaneApi/plService"));
        container.SetGlobalWebService(&ws);
        GetClientVersionService::getInstance()->setContainer(&container);
    }

    QByteArray package;
    httppeer::HttpPeer download;
    soappeer::SoapPeerConfig serviceConfig;
    soappeer::SoapPeer service;
    CConfConfig config;
    CConfDataContainer container;
    CWebService ws;
    UpgradeImpl impl;
    int quits = 0;
    int started = 0;
    QStringList shown;
    std::vector<MessageBoxInfo> infos;
};

TEST_F(UpgradeRoad, ANewerOfferIsDownloadedAndWithoutAChecksumShownNotRun) {
    StartService(99999);
    QSignalSpy finish(singletonReciver::getInstance(), &singletonReciver::sgl_checkUpgradeFinish);
    QSignalSpy progress(singletonReciver::getInstance(), &singletonReciver::sgl_downloadProgress);
    impl.startCheck();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return impl.prompt()->isVisible(); }));
    EXPECT_EQ(1, service.Count("getClientVersion"));
    EXPECT_TRUE(singletonReciver::getInstance()->upgradeData().checksum.isEmpty());

    impl.prompt()->upgradeButton()->click();
    EXPECT_TRUE(impl.progress()->isVisible());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !infos.empty(); }));

    // Downloaded whole, with progress up to its size on the way.
    const QString path = downloadClient::installerPath("3.9.0");
    EXPECT_EQ(package, Read(path));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(package.size(), progress.last().at(0).toLongLong());
    EXPECT_EQ(package.size(), progress.last().at(1).toLongLong());
    EXPECT_FALSE(impl.progress()->isVisible());
    // Nothing runs; the user is told where the package is.
    EXPECT_EQ(0, started);
    EXPECT_EQ(0, quits);
    EXPECT_TRUE(infos[0].text.contains(QDir::toNativeSeparators(path))) << infos[0].text.toStdString();
    EXPECT_EQ(QStringList{path}, shown);
    EXPECT_FALSE(singletonReciver::getInstance()->isUpgrading());
    EXPECT_EQ(0, finish.size());
    infos[0].callback(MessageBoxReplyYes);
    ASSERT_EQ(1, finish.size());
    EXPECT_FALSE(finish[0].at(0).toBool());
}

TEST_F(UpgradeRoad, AnOlderOfferEndsTheCheckUpToDate) {
    StartService(120);
    QSignalSpy finish(singletonReciver::getInstance(), &singletonReciver::sgl_checkUpgradeFinish);
    impl.startCheck();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !finish.isEmpty(); }));
    EXPECT_TRUE(finish[0].at(0).toBool());
    EXPECT_FALSE(impl.prompt()->isVisible());
    EXPECT_TRUE(download.Requests().empty());
}

TEST_F(UpgradeRoad, AMenuCheckWithTheServiceDownSaysItCouldNotConnect) {
    StartService(99999);
    service.Stop();  // the address now refuses connections
    singletonReciver::getInstance()->setManualCheck(true);
    QSignalSpy finish(singletonReciver::getInstance(), &singletonReciver::sgl_checkUpgradeFinish);
    impl.startCheck();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !finish.isEmpty(); }));
    EXPECT_FALSE(finish[0].at(0).toBool());
    EXPECT_FALSE(impl.prompt()->isVisible());
    ASSERT_EQ(1u, infos.size());
    EXPECT_EQ(QString::fromUtf8("连接服务器失败,请稍后重试"), infos[0].text);
}

}  // namespace
