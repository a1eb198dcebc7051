/*
 * Holds two meeting defaults as a working copy between load() and save(). load() fills the copy
 * from the program's MeetingSetting, the setters change it and signal, and save() writes it back.
 * When the user is hosting a running meeting, save() also sends the values to the room.
 */
#include "settings/meetingsettingimpl.h"

#include "conference/confmsgwriter.h"
#include "conference/confrecords.h"
#include "conference/iconfdatacontainer.h"
#include "im/vlmeetingstatus.h"
#include "settings/settingsenv.h"
#include "shell/configmgr.h"
#include "shell/meetingsetting.h"

class MeetingSettingImplPrivate {
public:
    explicit MeetingSettingImplPrivate(MeetingSettingImpl* owner) : q(owner) {}
    MeetingSettingImpl* q;
    bool joinMute = false;
    bool applyTalk = false;
};

MeetingSettingImpl::MeetingSettingImpl(QObject* parent)
    : QObject(parent), d(std::make_unique<MeetingSettingImplPrivate>(this)) {}

MeetingSettingImpl::~MeetingSettingImpl() = default;

bool MeetingSettingImpl::joinMute() const { return d->joinMute; }
bool MeetingSettingImpl::applyTalk() const { return d->applyTalk; }

void MeetingSettingImpl::setJoinMute(bool bol) {
    d->joinMute = bol;
    emit joinMuteChanged(bol);
}

void MeetingSettingImpl::setApplyTalk(bool bol) {
    d->applyTalk = bol;
    emit applyTalkChanged(bol);
}

bool MeetingSettingImpl::load() {
    ConfigMgr* mgr = ConfigMgr::getInstance();
    // Without a manager or setting object the current values stay and no signal is sent, yet the
    // result is still true.
    if (MeetingSetting* setting = mgr != nullptr ? mgr->meetingSetting() : nullptr) {
        // Going through the setter emits the change signal, so bound properties follow the load.
        setJoinMute(setting->audioDefaultMute());
        setApplyTalk(setting->audioNeedGranted());
    }
    return true;
}

bool MeetingSettingImpl::save() {
    if (ConfigMgr* mgr = ConfigMgr::getInstance()) {
        if (MeetingSetting* setting = mgr->meetingSetting()) {
            setting->setAudioDefaultMute(d->joinMute);
            setting->setAudioNeedGranted(d->applyTalk);
        }
        mgr->saveMeetingSetting();
    }
    const VlMeetingStatus* status = VlMeetingStatus::getInstance();
    IConfDataContainer* container = SettingsEnv::container();
    // The room is updated only for a host inside a meeting; for others the save ends with the
    // stored defaults.
    if (status != nullptr && status->isInMeeting() && status->isHost() && container != nullptr) {
        if (IConfMsgWriter* writer = container->GetMsgWriter()) {
            RoomArgs args;
            args.Mask = 3;
            // Both room flags have the opposite sense of the page's: joinMute true sends
            // AutoBrdAudio 0, and applyTalk false sends EnableBrdSelfAudio 1.
            args.AutoBrdAudio = d->joinMute ? 0 : 1;
            args.EnableBrdSelfAudio = d->applyTalk ? 0 : 1;
            writer->WriteModRoomArgs(args);
        }
    }
    return true;
}

bool MeetingSettingImpl::reset() { return true; }
