// What the settings tests share: the core configuration and a container as
// the program holds them (the configuration stored under the private home),
// the shell's singletons, and a container that records what the sharing page
// tells the screen-share host and sends through a writer the test gives.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "actions/confdatacontainer.h"
#include "config/confconfig.h"
#include "settings/settingsenv.h"
#include "shell/configmgr.h"
#include "shell/shellservices.h"
#include "top/vlqmlengine.h"

class SettingsContainer : public CConfDataContainer {
public:
    void VncShowSelf(int show) override { vnc.push_back(show); }
    // Null (outside a room) unless a test gives one.
    IConfMsgWriter* GetMsgWriter() override { return writer; }

    std::vector<int> vnc;
    IConfMsgWriter* writer = nullptr;
};

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        config.InitConfig();
        config.LoadConfig(nullptr);
        container.Init(nullptr, nullptr, &config, nullptr, nullptr, nullptr);
        SettingsEnv::setContainer(&container);
        ShellServices::setCoreConfigProvider([this] { return static_cast<IConfConfig*>(&config); });
        createQmlSingletons();
        ConfigMgr::getInstance()->load();
    }
    void TearDown() override {
        destroyQmlSingletons();
        ShellServices::reset();
        SettingsEnv::setContainer(nullptr);
    }

    CConfConfig config;
    SettingsContainer container;
};
