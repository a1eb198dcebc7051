// The camera page saved in a real meeting: the client, as the program runs
// it, hosts a room on the local conference server (the stand-in media server
// beside it) with its camera on; saving a new resolution on the video page
// turns the camera off and on again for the room, which the server sees as
// video states 0 then 2, and the stand-in camera then captures at the saved
// size.
#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/xmlhelpers.h"
#include "medley/medleycontrol.h"
#include "medley/videocapencparam.h"
#include "meetingfixture.h"
#include "meetingservers.h"
#include "settings/settingsenv.h"
#include "settings/videosettingimpl.h"
#include "shell/configmgr.h"
#include "top/vlqmlengine.h"
#include "widgets/vlpushbutton.h"

using namespace meetingtest;
using joinengine::WaitUntil;

namespace {

class VideoSaveMeetingTest : public MeetingServersTest {
protected:
    void SetUp() override {
        medley::ResetDevices();
        if (!VlMeetingStatus::getInstance()) VlMeetingStatus::createInstance();
        conferencepeer::Options options;
        // The video states each sender asks the room for, in order.
        options.observe = [this](DWORD sender, const TiXmlElement& cmd) {
            if (joinengine::CmdId(cmd) != 6509) return;
            for (const TiXmlElement* v = cmd.FirstChildElement("Video"); v; v = v->NextSiblingElement("Video")) {
                int state = -1;
                if (!XmlGetValueInt(v, "State", &state)) continue;
                std::lock_guard<std::mutex> guard(m_mu);
                m_states.push_back({sender, state});
            }
        };
        ASSERT_NO_FATAL_FAILURE(StartServers(options));
        ASSERT_NO_FATAL_FAILURE(MakeHost());
        ASSERT_TRUE(m_host->Enter(kNumber)) << m_host->engine.notify.Ending();
        SettingsEnv::setContainer(&m_host->engine.container);
        SettingsEnv::setMeetingManager(&m_host->manager);
        createQmlSingletons();
        ConfigMgr::getInstance()->load();
    }
    void TearDown() override {
        destroyQmlSingletons();
        SettingsEnv::setMeetingManager(nullptr);
        SettingsEnv::setContainer(nullptr);
        StopClients();
        StopServers();
        VlMeetingStatus::destroyInstance();
        medley::ResetDevices();
    }
    // The video states the server has seen from the client.
    std::vector<int> StatesFromClient() {
        std::lock_guard<std::mutex> guard(m_mu);
        std::vector<int> out;
        for (const auto& s : m_states)
            if (s.first == HostId()) out.push_back(s.second);
        return out;
    }
    void ForgetStates() {
        std::lock_guard<std::mutex> guard(m_mu);
        m_states.clear();
    }

    std::mutex m_mu;
    std::vector<std::pair<DWORD, int>> m_states;
};

TEST_F(VideoSaveMeetingTest, SavingWithTheCameraOnTurnsItOffAndOnAndCapturesAtTheSavedSize) {
    ASSERT_TRUE(VlMeetingStatus::getInstance()->isInMeeting());
    MeetingUI* ui = m_host->manager.getMeetingUi();
    ASSERT_NE(nullptr, ui);
    IVideoDevice* camera = m_host->engine.container.GetVideoDevice(0);
    ASSERT_NE(nullptr, camera);

    // The camera on with the meeting window's button, at the stored 640 x 480.
    ui->getCameraBtn()->click();
    ASSERT_TRUE(WaitUntil([&] { return StatesFromClient() == std::vector<int>{2}; })) << StatesFromClient().size();
    ASSERT_EQ(2, ui->getCameraBtn()->qssState());
    Video_CapEnc_Param before{};
    ASSERT_EQ(S_OK, camera->GetCaptureParam(&before));
    EXPECT_EQ(640u, static_cast<unsigned>(before.Width));
    EXPECT_EQ(480u, static_cast<unsigned>(before.Height));
    ForgetStates();

    VideoSettingImpl video;
    ASSERT_TRUE(video.load());
    ASSERT_EQ(0, video.curCameraIndex());
    video.onResolutionActivated(2);  // 320 x 240
    ASSERT_TRUE(video.save());

    ASSERT_TRUE(WaitUntil([&] { return StatesFromClient().size() >= 2; })) << StatesFromClient().size();
    EXPECT_EQ((std::vector<int>{0, 2}), StatesFromClient());
    Video_CapEnc_Param after{};
    ASSERT_EQ(S_OK, camera->GetCaptureParam(&after));
    EXPECT_EQ(320u, static_cast<unsigned>(after.Width));
    EXPECT_EQ(240u, static_cast<unsigned>(after.Height));
    EXPECT_EQ(2, ui->getCameraBtn()->qssState());
    // The room holds the camera as on.
    EXPECT_TRUE(WaitUntil([&] {
        RoomUserInfo u;
        return m_host->engine.container.GetUserManager()->GetLocalUser(u) && u.VideoChannels.GetChannelState(0) == 2;
    }));
}

}  // namespace
