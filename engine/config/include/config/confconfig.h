// The client configuration of the core library: one copy of each record,
// defaults set at construction, overwritten by the data files beside the
// program and by the user's stored settings.
//
// Not locked: used from the user-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/iconfconfig.h"
#include "config/regpersist.h"

namespace GRAINLIB {
struct FileCipherKey;
}

class CConfConfig : public IConfConfig {
public:
    // Resolves a host name or dotted IPv4 text to dotted IPv4 text; false
    // when it cannot be resolved.
    using HostResolver = std::function<bool(const std::string& host, std::string& dotted)>;
    struct ProcessEntry {
        unsigned long pid = 0;
        std::u16string exeName;  // file name without directory
    };
    using ProcessLister = std::function<std::vector<ProcessEntry>()>;

    static constexpr uint32_t kDefaultServerPort = 1089;
    static constexpr size_t kMaxServerAddrLink = 1023;
    static constexpr size_t kMaxStoredHistory = 10;

    CConfConfig();
    // Copies take over the open settings key, if any.
    CConfConfig(const CConfConfig&) = default;
    CConfConfig& operator=(const CConfConfig&) = default;
    ~CConfConfig() override;

    int IsHardwareClient() override;
    int InitConfig() override;
    int LoadConfig(HMODULE module) override;
    int SaveConfig() override;
    void GetDefaultAudioParam(AudioParam& param) override;
    void GetDefaultVideoParam(VideoParam& param) override;
    int ReadClientConfig(OldClientConfig& config) override;
    void AdjustByRoomConfig(RoomConfig& room) override;
    int WriteClientConfig(const OldClientConfig& config) override;
    int ReadLoginParam(LoginParam& param) override;
    int WriteLoginParam(const LoginParam& param) override;
    int MakeLoginAddrLink(LoginParam& login, NetworkParam& network) override;
    int ReadSysParam(SysParam& param) override;
    int WriteSysParam(const SysParam& param) override;
    int ReadNetParam(NetworkParam& param) override;
    int WriteNetParam(const NetworkParam& param) override;
    void GetDefaultNetParam(NetworkParam& param) override;
    int ReadAVParam(AVParam& param) override;
    int WriteAVParam(const AVParam& param) override;
    int ReadVideoParam(VideoParam& param, uint8_t index) override;
    int WriteVideoParam(const VideoParam& param, uint8_t index) override;
    int ReadAudioParam(AudioParam& param) override;
    int WriteAudioParam(const AudioParam& param) override;
    int ReadCameraParam(CameraParam& param, uint8_t index) override;
    int WriteCameraParam(const CameraParam& param, uint8_t index) override;
    int ReadFileParam(FileParam& param) override;
    int WriteFileParam(const FileParam& param) override;
    int ReadRecordParam(RecordParam& param) override;
    int WriteRecordParam(const RecordParam& param) override;
    int WriteCaptionParam(const CaptionParam& param) override;
    int ReadCaptionParam(CaptionParam& param) override;
    int WriteLocalRecordParam(const LocalRecordParam& param) override;
    int ReadLocalRecordParam(LocalRecordParam& param) override;
    int WriteMediaShareParam(const MediaShareParam& param) override;
    int ReadMediaShareParam(MediaShareParam& param) override;
    void GetDefaultMsgNotifyParam(MsgNotifyParam& param) override;
    int WriteMsgNotifyParam(const MsgNotifyParam& param) override;
    int ReadMsgNotifyParam(MsgNotifyParam& param) override;
    void GetDefaultOSDParam(VideoOSDParam& param) override;
    int WriteOSDParam(const VideoOSDParam& param) override;
    int ReadOSDParam(VideoOSDParam& param) override;
    int SearchP2PSoftware(std::map<unsigned long, std::u16string>& found) override;
    int WriteDocShareParam(const DocShareParam& param) override;
    int ReadDocShareParam(DocShareParam& param) override;
    int GetDefaultHotKeyDefParam(HotKeyDef& param) override;
    int WriteHotKeyDefParam(const HotKeyDef& param) override;
    int ReadHotKeyDefParam(HotKeyDef& param) override;
    int ReadAppCustomParam(const char* name, std::string& value) override;
    int ReadRegParam(RegParam& param) override;
    int WriteRegParam(const RegParam& param) override;
    int SaveRegParam() override;
    int ReadAddMeetingParam(AddMeetingParam& param) override;
    int WriteAddMeetingParam(const AddMeetingParam& param) override;
    int SaveAddMeetingParam() override;
    int ReadUIConfig(UIConfig& config) override;
    int WriteUIConfig(const UIConfig& config) override;
    int SaveUIConfig() override;
    int ReadThirdLgoin(const char16_t* name, OldThirdLoginConfig& config) override;
    int ReadThirdContacts(const char16_t* name, OldThirdContactsConfig& config) override;
    int ReadThirdCalendar(const char* name, OldThirdCalendarConfig& config) override;
    int ReadOmsUrl(OldOmsUrlConfig& config) override;

    // One load and one store per settings section. A section that cannot be
    // opened leaves its record as it is.
    void LoadSysParam();
    void SaveSysParam();
    void LoadLoginParam();
    void SaveLoginParam();
    void LoadAudioParam();
    void SaveAudioParam();
    void LoadVideoParam(uint8_t index);
    void SaveVideoParam(uint8_t index);
    void LoadCameraParam(uint8_t index);
    void SaveCameraParam(uint8_t index);
    void LoadFileParam();
    void SaveFileParam();
    void LoadRecordParam();
    void SaveRecordParam();
    void LoadCaptionParam();
    void SaveCaptionParam();
    void LoadNetParam();
    void SaveNetParam();
    void LoadAVParam();
    void SaveAVParam();
    void LoadLocalRecordParam();
    void SaveLocalRecordParam();
    void LoadMediaShareParam();
    void SaveMediaShareParam();
    void LoadMsgNotifyParam();
    void SaveMsgNotifyParam();
    void LoadOSDParam();
    void SaveOSDParam();
    void LoadDocShareParam();
    void SaveDocShareParam();
    void LoadHotKeyDefParam();
    void SaveHotKeyDefParam();
    void LoadUIConfig();

    // The data files; 1 when the file was read.
    int LoadClientConfig();
    int LoadThirdConfig();
    int LoadOmsUrlConfig();
    int LoadP2PSoftware();

    // 1 when `text` is in `list` (exact comparison).
    static int FindString(const std::vector<std::u16string>& list, const std::u16string& text);

    // Host resolution for MakeLoginAddrLink; an empty one restores the system's.
    void SetHostResolver(HostResolver resolver);
    // Process list for SearchP2PSoftware; an empty one restores the system's.
    void SetProcessLister(ProcessLister lister);
    // Folder (with its trailing separator) the data files are read from; empty:
    // the folder of the module given to LoadConfig.
    void SetDataFileFolder(const std::u16string& folder);
    // Key material the data files are deciphered with; null: the built-in one.
    void SetDataFileKey(const GRAINLIB::FileCipherKey* key);
    // Keeps the settings in `store` instead of the registry; null returns to
    // the registry. The store must outlive its use here.
    void SetSettingsStore(CSettingsPersist* store);

private:
    CSettingsPersist& Store() { return m_store != nullptr ? *m_store : m_regPersist; }
    std::u16string DataFilePath(const char16_t* fileName) const;
    // Index of the video or camera entry an index selects.
    size_t EntryIndex(uint8_t index) const;
    bool ResolveHost(const std::string& host, std::string& dotted) const;

    CRegPersist m_regPersist;
    HMODULE m_module = nullptr;
    OldClientConfig m_clientConfig;
    LoginParam m_loginParam;
    SysParam m_sysParam;
    NetworkParam m_netParam;
    AVParam m_avParam;
    VideoParam m_videoParam[6];
    AudioParam m_audioParam;
    CameraParam m_cameraParam[6];
    FileParam m_fileParam;
    RecordParam m_recordParam;
    CaptionParam m_captionParam;
    LocalRecordParam m_localRecordParam;
    MediaShareParam m_mediaShareParam;
    MsgNotifyParam m_msgNotifyParam;
    VideoOSDParam m_osdParam;
    P2PSoftwareList m_p2pSoftware;
    DocShareParam m_docShareParam;
    HotKeyDef m_hotKeyDef;
    RegParam m_regParam;
    AddMeetingParam m_addMeetingParam;
    UIConfig m_uiConfig;
    std::vector<OldThirdLoginConfig> m_thirdLogins;
    std::vector<OldThirdContactsConfig> m_thirdContacts;
    std::vector<OldThirdCalendarConfig> m_thirdCalendars;
    OldOmsUrlConfig m_omsUrl;

    // Folder of the program at construction, with its trailing separator.
    std::u16string m_programFolder;
    std::u16string m_dataFolder;
    std::shared_ptr<const GRAINLIB::FileCipherKey> m_dataFileKey;
    std::string m_passwordKeyText;  // from "config.data"; empty: built-in key
    CSettingsPersist* m_store = nullptr;
    HostResolver m_resolver;
    ProcessLister m_processLister;
};
