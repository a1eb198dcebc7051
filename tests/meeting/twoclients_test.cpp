// Two participants end to end on the local conference server and the
// stand-in media server beside it: the client as the program runs it (the
// host, with its meeting window, video area, attendee panel and join-request
// window) and a second participant made of the same engine and in-meeting
// action, scripted here. Each sends its test-pattern camera and receives the
// other's; the host locks the room and answers a newcomer's knock. The
// guest's microphone reaches the host until the guest mutes it.
#include <QCheckBox>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "attendees/attendeeservices.h"
#include "attendees/joinrequestui.h"
#include "attendees/presenterdata.h"
#include "attendees/presentlistdelegate.h"
#include "attendees/presentlistui.h"
#include "config/iconfconfig.h"
#include "heardsound.h"
#include "medley/mediaframe.h"
#include "medley/medleycontrol.h"
#include "medley/testpattern.h"
#include "meeting/meetinguiprivate.h"
#include "meetingfixture.h"
#include "meetingservers.h"
#include "shell/vlerrormessage.h"
#include "tools/sharecontroltoolui.h"
#include "video/cmultivideoui.h"
#include "video/cvideoui.h"
#include "waitscale.h"
#include "widgets/vlpushbutton.h"

using namespace meetingtest;
using joinengine::Person;
using joinengine::WaitUntil;

namespace {

const DWORD kRoomId = 5001;

// The user id (and the frame counter) in the test pattern of a picture; 0
// when it cannot be read.
uint32_t PatternUser(const QImage& image, uint32_t* frame = nullptr) {
    if (image.isNull()) return 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    uint32_t user = 0;
    uint32_t counter = 0;
    if (!medley::ReadTestPattern(reinterpret_cast<const uint32_t*>(rgb.constBits()), rgb.width(), rgb.height(),
                                 static_cast<size_t>(rgb.bytesPerLine() / 4), &user, &counter))
        return 0;
    if (frame) *frame = counter;
    return user;
}

// The senders read from the frames a render hands to its callback (media
// thread).
struct Frames {
    std::mutex lock;
    std::vector<uint32_t> users;

    static int Callback(void* self, const BITMAPINFOHEADER* info, const BYTE* data, DWORD size) {
        auto* frames = static_cast<Frames*>(self);
        const int w = info->biWidth;
        const int h = info->biHeight;
        if (w < medley::kPatternGrid || h < medley::kPatternGrid || size < medley::I420Size(w, h)) return 0;
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | (uint32_t(data[i]) << 8);
        uint32_t user = 0;
        uint32_t counter = 0;
        if (!medley::ReadTestPattern(pixels.data(), w, h, static_cast<size_t>(w), &user, &counter)) return 0;
        std::lock_guard<std::mutex> guard(frames->lock);
        frames->users.push_back(user);
        return 0;
    }
    std::vector<uint32_t> Users() {
        std::lock_guard<std::mutex> guard(lock);
        return users;
    }
};

class TwoClientsTest : public MeetingServersTest {
protected:
    void SetUp() override {
        if (!VlMeetingStatus::getInstance()) VlMeetingStatus::createInstance();
        conferencepeer::Options options;
        options.observe = NoteMessages();
        ASSERT_NO_FATAL_FAILURE(StartServers(options));
        ASSERT_NO_FATAL_FAILURE(MakeHost());
        ASSERT_NO_FATAL_FAILURE(MakeGuest());
        // The attendee panels and the join-request window work on the host's
        // meeting, as they do on the program's one meeting.
        AttendeeServices::setContainer(&m_host->engine.container);
        AttendeeServices::setMeetingSignals(&m_host->manager);
        ASSERT_TRUE(m_host->Enter(kNumber)) << m_host->engine.notify.Ending();
        ASSERT_TRUE(VlMeetingStatus::getInstance()->isHost());
    }
    void TearDown() override {
        StopClients();
        AttendeeServices::setMeetingSignals(nullptr);
        AttendeeServices::setContainer(nullptr);
        StopServers();
        VlMeetingStatus::destroyInstance();
    }
    int HostRows() { return m_host->manager.getPresentListUi()->listDelegate()->userCount(); }
    // Waits until the sender has sent `more` further frames to the media
    // server: the clock of what the server has taken by then.
    bool FramesPass(DWORD sender, uint64_t more) {
        const uint64_t target = m_media.FramesFrom(sender) + more;
        return WaitUntil([&] { return m_media.FramesFrom(sender) >= target; });
    }

    Frames m_fromHost;  // outlives the guest's renders
};

TEST_F(TwoClientsTest, EachSeesTheOthersCameraUntilItCloses) {
    Person& guest = *m_guest;
    ASSERT_TRUE(guest.Enter(kNumber)) << guest.engine.notify.Ending();
    const DWORD hostId = HostId();
    const DWORD guestId = guest.id;
    ASSERT_NE(hostId, guestId);

    // Both lists hold both participants.
    ASSERT_TRUE(WaitUntil([&] { return HostRows() == 2; })) << HostRows();
    ASSERT_TRUE(WaitUntil([&] { return guest.engine.container.GetUserManager()->GetUserCount() == 2; }));

    // The host opens its camera with the meeting window's button; the guest,
    // told by the room, receives the stream and reads the host's id in it.
    MeetingUI* ui = m_host->manager.getMeetingUi();
    ASSERT_NE(nullptr, ui);
    ui->getCameraBtn()->click();
    ASSERT_TRUE(Seen(std::to_string(hostId) + " 6509"));
    IUserManager* guestUsers = guest.engine.container.GetUserManager();
    ASSERT_TRUE(WaitUntil([&] {
        RoomUserInfo host;
        return guestUsers->GetUser(hostId, host) && host.VideoChannels.GetChannelState(0) == 2;
    }));
    IVideoRenderManager* render = guest.engine.container.GetRemoteRenderManager();
    ASSERT_NE(nullptr, render);
    const int handle = render->CreateRender(0, nullptr);
    ASSERT_NE(0, handle);
    Frames& fromHost = m_fromHost;
    render->SetFrameCallback(handle, &fromHost, &Frames::Callback);
    ASSERT_EQ(1, guest.engine.container.StartRecvVideo(hostId, static_cast<DWORD>(handle), 0));
    ASSERT_TRUE(WaitUntil([&] { return fromHost.Users().size() >= 3; }));
    for (uint32_t user : fromHost.Users()) EXPECT_EQ(hostId, user);

    // The guest opens its camera; the host's video area gets its tile, which
    // draws the guest's pattern.
    ASSERT_EQ(1, guest.engine.container.StartVideoDevices(0));
    guest.main.DoSwitchVideoState(2);
    CMultiVideoUI* area = m_host->manager.getMainVideoUi();
    ASSERT_NE(nullptr, area);
    ASSERT_TRUE(WaitUntil([&] { return area->findVideoUi(guestId, 0) != nullptr; }));
    CVideoUI* tile = area->findVideoUi(guestId, 0);
    ASSERT_TRUE(WaitUntil([&] { return PatternUser(tile->lastImage()) == guestId; }, 10000));
    EXPECT_EQ(1u, m_media.Subscriptions().count({hostId, guestId, uint8_t(0)}));

    // The guest closes its camera: the host's tile goes with the stream it
    // asked for, and the guest sends nothing more to the server.
    guest.engine.container.GetVideoDevice(0)->StopCapture();
    guest.main.DoSwitchVideoState(0);
    ASSERT_TRUE(WaitUntil([&] { return area->findVideoUi(guestId, 0) == nullptr; }));
    ASSERT_TRUE(WaitUntil([&] { return m_media.Subscriptions().count({hostId, guestId, uint8_t(0)}) == 0; }));
    const std::vector<std::string> requests = m_media.Requests();
    EXPECT_NE(requests.end(), std::find(requests.begin(), requests.end(),
                                        "STOP " + std::to_string(hostId) + ":" + std::to_string(guestId) + "/0"));
    ASSERT_TRUE(FramesPass(hostId, 10));  // anything the guest had on its way has arrived
    const uint64_t guestFrames = m_media.FramesFrom(guestId);
    EXPECT_GT(guestFrames, 0u);
    ASSERT_TRUE(FramesPass(hostId, 10));
    EXPECT_EQ(guestFrames, m_media.FramesFrom(guestId));

    // The host closes its camera with the button: its stream stops too.
    ui->getCameraBtn()->click();
    ASSERT_TRUE(WaitUntil([&] {
        RoomUserInfo host;
        return guestUsers->GetUser(hostId, host) && host.VideoChannels.GetChannelState(0) == 0;
    }));
    const uint64_t hostFrames = m_media.FramesFrom(hostId);
    // A clock for the server's side: the guest's camera, which the guest's
    // own media component receives (pictures nobody receives are not sent).
    ASSERT_EQ(1, guest.engine.container.StartVideoDevices(0));
    ASSERT_EQ(S_OK, guest.engine.container.GetMultiAVMP()->StartRecv(guestId, MEDIA_KIND_VIDEO, 0, 0));
    ASSERT_TRUE(FramesPass(guestId, 10));
    const uint64_t hostSettled = m_media.FramesFrom(hostId);
    ASSERT_TRUE(FramesPass(guestId, 10));
    EXPECT_EQ(hostSettled, m_media.FramesFrom(hostId));
    EXPECT_GT(hostFrames, 0u);

    render->SetFrameCallback(handle, nullptr, nullptr);
    render->DestroyRender(handle);
}

// The host's own camera and microphone buttons go through the room: the
// camera shows the host's own picture in its own tile and the microphone
// unmutes when the room tells the new state back, and both attendee lists
// follow. A guest's presenter request reaches the host's request list and the
// guest's own record.
TEST_F(TwoClientsTest, OwnCameraMicrophoneAndPresenterRequestGoThroughTheRoom) {
    Person& guest = *m_guest;
    ASSERT_TRUE(guest.Enter(kNumber)) << guest.engine.notify.Ending();
    const DWORD hostId = HostId();
    const DWORD guestId = guest.id;
    ASSERT_TRUE(WaitUntil([&] { return HostRows() == 2; })) << HostRows();
    MeetingUI* ui = m_host->manager.getMeetingUi();
    ASSERT_NE(nullptr, ui);
    CMultiVideoUI* area = m_host->manager.getMainVideoUi();
    ASSERT_NE(nullptr, area);
    PresentListDelegate* rows = m_host->manager.getPresentListUi()->listDelegate();
    IUserManager* guestUsers = guest.engine.container.GetUserManager();
    auto guestSees = [&](const std::function<bool(const RoomUserInfo&)>& is) {
        return WaitUntil([&] {
            RoomUserInfo host;
            return guestUsers->GetUser(hostId, host) && is(host);
        });
    };

    ui->getCameraBtn()->click();
    ASSERT_TRUE(WaitUntil([&] { return area->findVideoUi(hostId, 0) != nullptr; })) << "no tile of the host's own";
    CVideoUI* own = area->findVideoUi(hostId, 0);
    EXPECT_TRUE(own->isLocalVideo());
    EXPECT_TRUE(WaitUntil([&] { return PatternUser(own->lastImage()) == hostId; }, 10000));
    EXPECT_EQ(2, ui->getCameraBtn()->qssState());
    EXPECT_TRUE(WaitUntil([&] { return rows->entry(hostId)->videoState() == 2; }));
    EXPECT_TRUE(guestSees([](const RoomUserInfo& h) { return h.VideoChannels.GetChannelState(0) == 2; }));

    ui->getAudioBtn()->click();
    ASSERT_TRUE(WaitUntil([&] { return ui->getAudioBtn()->qssState() == 2; })) << ui->getAudioBtn()->qssState();
    EXPECT_EQ(2, rows->audioStateOf(hostId));
    EXPECT_TRUE(guestSees([](const RoomUserInfo& h) { return h.Audio.State == 2; }));
    ui->getAudioBtn()->click();
    ASSERT_TRUE(WaitUntil([&] { return ui->getAudioBtn()->qssState() == 0; }));
    EXPECT_EQ(0, rows->audioStateOf(hostId));
    EXPECT_TRUE(guestSees([](const RoomUserInfo& h) { return h.Audio.State == 0; }));

    ui->getCameraBtn()->click();
    ASSERT_TRUE(WaitUntil([&] { return area->findVideoUi(hostId, 0) == nullptr; }));
    EXPECT_TRUE(WaitUntil([&] { return rows->entry(hostId)->videoState() == 0; }));
    EXPECT_TRUE(guestSees([](const RoomUserInfo& h) { return h.VideoChannels.GetChannelState(0) == 0; }));

    guest.engine.container.GetMsgWriter()->WriteUserDataState(guestId, 1);
    ASSERT_TRUE(WaitUntil([&] { return ui->presentRequestUi()->rows().contains(guestId); }));
    EXPECT_TRUE(WaitUntil([&] {
        RoomUserInfo self;
        return guestUsers->GetLocalUser(self) && self.DataState == 1;
    }));
}

TEST_F(TwoClientsTest, TheHostAnswersAKnockOnTheLockedRoom) {
    Person& guest = *m_guest;
    PresentListUI* list = m_host->manager.getPresentListUi();
    ASSERT_NE(nullptr, list);
    list->lockButton()->click();
    ASSERT_TRUE(Seen(std::to_string(HostId()) + " 6510"));
    JoinRequestUI* knocks = m_host->manager.getJoinRequestUi();
    ASSERT_NE(nullptr, knocks);

    // The guest knocks and waits; the host's window lists him.
    auto knock = [&]() -> DWORD {
        EXPECT_TRUE(guest.engine.StartJoin(kNumber));
        EXPECT_TRUE(WaitUntil([&] { return guest.engine.notify.Count("State 4") == 1; }));
        EXPECT_TRUE(WaitUntil([&] { return knocks->rows().size() == 1; }));
        EXPECT_TRUE(knocks->isVisible());
        EXPECT_TRUE(guest.engine.notify.Ending().empty());
        EXPECT_EQ(std::vector<DWORD>{HostId()}, m_peer->RoomMembers(kRoomId));
        return knocks->rows().isEmpty() ? 0 : knocks->rows().firstKey();
    };

    // Refused: the guest is told why.
    DWORD knocker = knock();
    ASSERT_NE(0u, knocker);
    EXPECT_EQ(QStringLiteral("Bob"), knocks->rows().value(knocker)->toolTip());
    knocks->rows().value(knocker)->setChecked(true);
    knocks->refuseButton()->click();
    ASSERT_TRUE(guest.engine.WaitEnded());
    EXPECT_EQ("Result 8461 4", guest.engine.notify.Ending());
    EXPECT_EQ(QStringLiteral("主持人拒绝用户进入锁定房间"), VLErrorMessage::ErrorCodeToMsg(8461));
    EXPECT_TRUE(knocks->rows().isEmpty());
    EXPECT_FALSE(knocks->isVisible());

    // Admitted: the guest enters and both lists hold two rows.
    knocker = knock();
    ASSERT_NE(0u, knocker);
    knocks->rows().value(knocker)->setChecked(true);
    knocks->agreeButton()->click();
    ASSERT_TRUE(guest.engine.WaitEnded());
    ASSERT_EQ("Result 0 4", guest.engine.notify.Ending());
    ASSERT_TRUE(guest.Started());
    EXPECT_EQ(knocker, guest.id);
    EXPECT_EQ((std::vector<DWORD>{HostId(), knocker}), m_peer->RoomMembers(kRoomId));
    ASSERT_TRUE(WaitUntil([&] { return HostRows() == 2; })) << HostRows();
    ASSERT_TRUE(WaitUntil([&] { return guest.engine.container.GetUserManager()->GetUserCount() == 2; }));
    EXPECT_FALSE(knocks->isVisible());
}

}  // namespace

// Remote control across the server: the guest shares its screen, the host's
// window views it (receiving the guest's screen stream) and asks for control
// (6700 relayed), the guest grants it, and the guest's end of sharing takes
// control back from the host and ends the stream.
TEST_F(TwoClientsTest, RemoteControlOfTheGuestsScreen) {
    Person& guest = *m_guest;
    ASSERT_TRUE(guest.Enter(kNumber)) << guest.engine.notify.Ending();
    MeetingUI* ui = m_host->manager.getMeetingUi();
    ASSERT_NE(nullptr, ui);
    IConfMsgWriter* writer = guest.engine.container.GetMsgWriter();
    writer->SetSessionID(guest.engine.container.GetMainSessionID());

    writer->WriteUserVNCState(guest.id, 2);
    ASSERT_TRUE(Seen(std::to_string(guest.id) + " 6509"));
    ASSERT_TRUE(WaitUntil([&] { return ui->vncState() == 2 && ui->vncUserId() == guest.id; }))
        << "the host does not view the guest's screen";
    // The host's viewer receives the guest's screen stream from the media
    // server until the share ends.
    const std::tuple<uint32_t, uint32_t, uint8_t> screenStream(HostId(), guest.id, 241);
    EXPECT_TRUE(WaitUntil([&] { return m_media.Subscriptions().count(screenStream) == 1; }));

    ui->d()->m_shareControlBar->onReleaseCtrlBtnClicked();
    ASSERT_TRUE(Seen(std::to_string(HostId()) + " 6700"));

    writer->WriteVNCControlState(guest.id, HostId(), 2);
    ASSERT_TRUE(WaitUntil([&] { return ui->isControlling(); })) << "the grant did not reach the host";
    EXPECT_EQ(ui->vncViewParam().Field[5], 1);
    EXPECT_EQ(ui->d()->m_shareControlBar->controlBtnState(), 2);

    writer->WriteUserVNCState(guest.id, 0);
    ASSERT_TRUE(WaitUntil([&] { return ui->vncState() == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return m_media.Subscriptions().count(screenStream) == 0; }));
    EXPECT_FALSE(ui->isControlling());
    EXPECT_EQ(ui->d()->m_shareControlBar->controlBtnState(), 0);
}

// The other side: the host shares, the guest asks (6700 relayed to the
// host), the host consents (6700 back with state 2), the guest releases and
// the host withdraws; the end of sharing is sent twice.
TEST_F(TwoClientsTest, TheHostGrantsControlOfItsScreen) {
    Person& guest = *m_guest;
    ASSERT_TRUE(guest.Enter(kNumber)) << guest.engine.notify.Ending();
    MeetingUI* ui = m_host->manager.getMeetingUi();
    std::vector<MessageBoxInfo> questions;
    std::vector<MessageBoxInfo> infos;
    ui->setBoxSinks([&questions](MessageBoxInfo i) { questions.push_back(i); },
                    [&infos](MessageBoxInfo i) { infos.push_back(i); });
    VNCHostConfig config;
    if (!m_host->engine.container.StartVncHost(config)) GTEST_SKIP() << "the stand-in host does not start here";
    ui->startVncHost();
    ASSERT_EQ(ui->vncState(), 1);
    ASSERT_TRUE(Seen(std::to_string(HostId()) + " 6509"));

    IConfMsgWriter* writer = guest.engine.container.GetMsgWriter();
    writer->SetSessionID(guest.engine.container.GetMainSessionID());
    writer->WriteVNCControlState(guest.id, HostId(), 1);
    ASSERT_TRUE(WaitUntil([&] { return questions.size() == 1; })) << "the request did not reach the host";
    questions[0].callback(MessageBoxReplyYes);
    EXPECT_EQ(ui->currentControler(), guest.id);
    ASSERT_TRUE(Seen(std::to_string(HostId()) + " 6700"));

    writer->WriteVNCControlState(guest.id, HostId(), 0);
    ASSERT_TRUE(WaitUntil([&] { return ui->currentControler() == 0; }));
    ASSERT_FALSE(infos.empty());

    ui->OnUserVNCState(HostId(), 0);
    EXPECT_EQ(ui->vncState(), 0);
    ui->setBoxSinks(nullptr, nullptr);
}

// The guest's microphone (the test tone at 1 kHz) and camera reach the host,
// which receives the sound in the playback stream the room's microphone state
// opened and draws the moving picture in the guest's tile. The guest mutes:
// it sends no more sound, and the host hears nothing more of it.
TEST_F(TwoClientsTest, GuestsToneAndPictureReachTheHostUntilMuted) {
    medley::SetMicrophoneToneHz(1000);
    Person& guest = *m_guest;
    ASSERT_TRUE(guest.Enter(kNumber)) << guest.engine.notify.Ending();
    const DWORD guestId = guest.id;
    ASSERT_TRUE(WaitUntil([&] { return HostRows() == 2; })) << HostRows();
    IMultiAVMP* hostMedia = m_host->engine.container.GetMultiAVMP();
    ASSERT_NE(nullptr, hostMedia);
    testsound::Heard heard;
    ASSERT_EQ(S_OK, hostMedia->SetMediaDataSink(guestId, 0, MEDIA_KIND_AUDIO, 0, &heard));

    // Voice detection off: with it on, the encoder takes a steady tone for
    // background hum within a second and sends silence frames instead, and
    // what the host hears then depends on how long the tone has run.
    IConfConfig* guestConfig = guest.engine.container.GetConfig();
    ASSERT_NE(nullptr, guestConfig);
    AudioParam audio;
    guestConfig->ReadAudioParam(audio);
    audio.VAD = 0;
    guestConfig->WriteAudioParam(audio);

    ASSERT_EQ(1, guest.engine.container.StartVideoDevices(0));
    guest.main.DoSwitchVideoState(2);
    ASSERT_EQ(1, guest.engine.container.StartAudioDevices());
    guest.main.DoSwitchMicState(2);

    CMultiVideoUI* area = m_host->manager.getMainVideoUi();
    ASSERT_NE(nullptr, area);
    ASSERT_TRUE(WaitUntil([&] { return area->findVideoUi(guestId, 0) != nullptr; }));
    CVideoUI* tile = area->findVideoUi(guestId, 0);
    uint32_t first = 0;
    uint32_t later = 0;
    ASSERT_TRUE(WaitUntil([&] { return PatternUser(tile->lastImage(), &first) == guestId; }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return PatternUser(tile->lastImage(), &later) == guestId && later > first; }));

    ASSERT_TRUE(WaitUntil([&] { return m_media.AudioSubscriptions().count({HostId(), guestId, uint8_t(0)}) == 1; }));
    const size_t n = medley::kVoiceRate / 5;  // 200 ms
    ASSERT_TRUE(WaitUntil([&] { return heard.count >= 3 * n; }, 10000));
    EXPECT_GT(heard.Share(1000, n), 0.9);

    guest.main.DoSwitchMicState(0);
    ASSERT_TRUE(FramesPass(guestId, 10));  // anything on its way has arrived
    const uint64_t packets = m_media.VoiceFrom(guestId);
    const size_t samples = heard.count;
    ASSERT_TRUE(FramesPass(guestId, 10));
    EXPECT_EQ(packets, m_media.VoiceFrom(guestId));
    EXPECT_EQ(samples, heard.count.load());
    // The room tells the host, which stops receiving the guest's sound.
    EXPECT_TRUE(WaitUntil([&] { return m_media.AudioSubscriptions().empty(); }));

    hostMedia->SetMediaDataSink(0, 0, 0, 0, nullptr);
    guest.engine.container.GetVideoDevice(0)->StopCapture();
    medley::ResetDevices();
}

// Sound leaves a microphone only while the room holds it open. The host
// enters with its microphone closed, as its button shows, and the media
// server takes nothing of it although the device captures; the button opens
// it and its sound arrives; pressed again, nothing more. The guest opens its
// own; the host closes it from the attendee menu, the room's word alone, and
// nothing more of the guest arrives either.
TEST_F(TwoClientsTest, OnlyAMicrophoneTheRoomHoldsOpenSendsSound) {
    medley::SetMicrophoneToneHz(1000);
    Person& guest = *m_guest;
    ASSERT_TRUE(guest.Enter(kNumber)) << guest.engine.notify.Ending();
    const DWORD hostId = HostId();
    const DWORD guestId = guest.id;
    ASSERT_TRUE(WaitUntil([&] { return HostRows() == 2; })) << HostRows();
    MeetingUI* ui = m_host->manager.getMeetingUi();
    ASSERT_NE(nullptr, ui);
    VLPushButton* mic = ui->getAudioBtn();
    IAudioDevice* hostAudio = m_host->engine.container.GetAudioDevice();
    ASSERT_NE(nullptr, hostAudio);
    ASSERT_NE(0u, hostAudio->GetCaptureStreamID()) << "the host's microphone is not capturing";

    // The guest's camera, which the host watches, is the clock of what has
    // had time to arrive.
    ASSERT_EQ(1, guest.engine.container.StartVideoDevices(0));
    guest.main.DoSwitchVideoState(2);
    auto silent = [&](DWORD user) {
        if (!FramesPass(guestId, 10)) return false;  // anything on its way has arrived
        const uint64_t packets = m_media.VoiceFrom(user);
        return FramesPass(guestId, 10) && m_media.VoiceFrom(user) == packets;
    };

    EXPECT_EQ(0, mic->qssState());
    ASSERT_TRUE(FramesPass(guestId, 20));
    EXPECT_EQ(0u, m_media.VoiceFrom(hostId));
    EXPECT_EQ(0u, m_media.VoiceFrom(guestId));

    mic->click();
    ASSERT_TRUE(WaitUntil([&] { return mic->qssState() == 2; })) << mic->qssState();
    EXPECT_TRUE(WaitUntil([&] { return m_media.VoiceFrom(hostId) > 0; }));
    mic->click();
    ASSERT_TRUE(WaitUntil([&] { return mic->qssState() == 0; })) << mic->qssState();
    EXPECT_TRUE(silent(hostId));

    guest.main.DoSwitchMicState(2);
    ASSERT_TRUE(WaitUntil([&] { return m_media.VoiceFrom(guestId) > 0; }));
    RoomUserInfo seen;
    ASSERT_TRUE(m_host->engine.container.GetUserManager()->GetUser(guestId, seen));
    m_host->engine.container.GetMsgWriter()->WriteUserAudioState(guestId, seen.Audio.MediaID, 0);
    ASSERT_TRUE(WaitUntil([&] {
        RoomUserInfo self;
        return guest.engine.container.GetUserManager()->GetLocalUser(self) && self.Audio.State == 0;
    }));
    EXPECT_TRUE(silent(guestId));

    guest.engine.container.GetVideoDevice(0)->StopCapture();
    medley::ResetDevices();
}
