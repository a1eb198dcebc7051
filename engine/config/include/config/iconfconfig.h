// Read and write of the client configuration records, load and save.
// Every read returns a copy; every write replaces the record and, for the
// records kept in the settings store, stores that record's section at once.
// Results are 1 for success unless noted.
#pragma once

#include <map>
#include <string>

#include "config/configrecords.h"
#include "config/roomconfig.h"
#include "platform/wintypes.h"

class IConfConfig {
public:
    virtual int IsHardwareClient() = 0;
    virtual int InitConfig() = 0;
    // Loads the data files beside `module` (null: the program) and the stored sections.
    virtual int LoadConfig(HMODULE module) = 0;
    virtual int SaveConfig() = 0;
    virtual void GetDefaultAudioParam(AudioParam& param) = 0;
    virtual void GetDefaultVideoParam(VideoParam& param) = 0;
    virtual int ReadClientConfig(OldClientConfig& config) = 0;
    // Narrows the client's allowances and limits to the room's; not stored.
    virtual void AdjustByRoomConfig(RoomConfig& room) = 0;
    virtual int WriteClientConfig(const OldClientConfig& config) = 0;
    virtual int ReadLoginParam(LoginParam& param) = 0;
    virtual int WriteLoginParam(const LoginParam& param) = 0;
    // Fills login.ServerAddrLink with "TCP:host:port" entries; 0 when no
    // address could be made (nothing set, or no host resolved).
    virtual int MakeLoginAddrLink(LoginParam& login, NetworkParam& network) = 0;
    virtual int ReadSysParam(SysParam& param) = 0;
    virtual int WriteSysParam(const SysParam& param) = 0;
    virtual int ReadNetParam(NetworkParam& param) = 0;
    virtual int WriteNetParam(const NetworkParam& param) = 0;
    virtual void GetDefaultNetParam(NetworkParam& param) = 0;
    virtual int ReadAVParam(AVParam& param) = 0;
    virtual int WriteAVParam(const AVParam& param) = 0;
    virtual int ReadVideoParam(VideoParam& param, uint8_t index) = 0;
    virtual int WriteVideoParam(const VideoParam& param, uint8_t index) = 0;
    virtual int ReadAudioParam(AudioParam& param) = 0;
    virtual int WriteAudioParam(const AudioParam& param) = 0;
    virtual int ReadCameraParam(CameraParam& param, uint8_t index) = 0;
    virtual int WriteCameraParam(const CameraParam& param, uint8_t index) = 0;
    virtual int ReadFileParam(FileParam& param) = 0;
    virtual int WriteFileParam(const FileParam& param) = 0;
    virtual int ReadRecordParam(RecordParam& param) = 0;
    virtual int WriteRecordParam(const RecordParam& param) = 0;
    virtual int WriteCaptionParam(const CaptionParam& param) = 0;
    virtual int ReadCaptionParam(CaptionParam& param) = 0;
    virtual int WriteLocalRecordParam(const LocalRecordParam& param) = 0;
    virtual int ReadLocalRecordParam(LocalRecordParam& param) = 0;
    virtual int WriteMediaShareParam(const MediaShareParam& param) = 0;
    virtual int ReadMediaShareParam(MediaShareParam& param) = 0;
    virtual void GetDefaultMsgNotifyParam(MsgNotifyParam& param) = 0;
    virtual int WriteMsgNotifyParam(const MsgNotifyParam& param) = 0;
    virtual int ReadMsgNotifyParam(MsgNotifyParam& param) = 0;
    virtual void GetDefaultOSDParam(VideoOSDParam& param) = 0;
    virtual int WriteOSDParam(const VideoOSDParam& param) = 0;
    virtual int ReadOSDParam(VideoOSDParam& param) = 0;
    // Adds (process id, "name--display name") for each running listed program.
    virtual int SearchP2PSoftware(std::map<unsigned long, std::u16string>& found) = 0;
    virtual int WriteDocShareParam(const DocShareParam& param) = 0;
    virtual int ReadDocShareParam(DocShareParam& param) = 0;
    virtual int GetDefaultHotKeyDefParam(HotKeyDef& param) = 0;
    virtual int WriteHotKeyDefParam(const HotKeyDef& param) = 0;
    virtual int ReadHotKeyDefParam(HotKeyDef& param) = 0;
    virtual int ReadAppCustomParam(const char* name, std::string& value) = 0;
    virtual int ReadRegParam(RegParam& param) = 0;
    virtual int WriteRegParam(const RegParam& param) = 0;
    virtual int SaveRegParam() = 0;
    virtual int ReadAddMeetingParam(AddMeetingParam& param) = 0;
    virtual int WriteAddMeetingParam(const AddMeetingParam& param) = 0;
    virtual int SaveAddMeetingParam() = 0;
    virtual int ReadUIConfig(UIConfig& config) = 0;
    virtual int WriteUIConfig(const UIConfig& config) = 0;
    virtual int SaveUIConfig() = 0;
    virtual int ReadThirdLgoin(const char16_t* name, OldThirdLoginConfig& config) = 0;
    virtual int ReadThirdContacts(const char16_t* name, OldThirdContactsConfig& config) = 0;
    virtual int ReadThirdCalendar(const char* name, OldThirdCalendarConfig& config) = 0;
    virtual int ReadOmsUrl(OldOmsUrlConfig& config) = 0;
    virtual ~IConfConfig() = default;
};
