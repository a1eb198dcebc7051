// The client configuration records: one plain value type per area of the
// client. Constructors leave texts and containers empty and numbers 0 unless
// noted; the defaults are set by CConfConfig::InitConfig and the GetDefault*
// operations. Wide texts are UTF-16; 8-bit texts are UTF-8.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// Settings of the in-app support chat.
struct IntercomConfig {
    std::string AppId;
    std::string AccessToken;
    // The analytics service's users endpoint (https); empty: no user record is posted.
    std::string UsersEndpoint;
    std::string AppVersionDesc;
    std::string AppDeviceDesc;
    std::string AppOsName;
    int32_t Width = 0;
    int32_t Height = 0;
};

// Defaults of the REST client's settings in "config.data".
inline constexpr char kDefaultVendorSign[] = "00000000000000000000000000000000";
inline constexpr int32_t kDefaultCryptoAuthPos1 = 10;
inline constexpr int32_t kDefaultCryptoAuthPos2 = 20;
inline constexpr uint32_t kDefaultRestMaxReplyBytes = 16u * 1024u * 1024u;

// The client's identity, capabilities and servers, from "config.data"; never saved.
struct OldClientConfig {
    std::u16string BuildNum;
    std::u16string Version;
    std::u16string GroupName;    // first level under the settings software key
    std::u16string ProductName;  // second level
    std::u16string ProductID;
    uint16_t FrontSrvAppID = 0;
    uint16_t RoomAppID = 0;
    int32_t ProductSeries = 0;
    int32_t ClientType = 0;
    int32_t TerminalType = 0;  // 2: hardware client
    int32_t DownloadBitrate = 0;
    int32_t ClientMode = 0;
    uint32_t EnableVirtualVideoDev = 0;
    uint32_t SupportScreenDevice = 0;
    uint32_t ShowUserListTree = 0;
    uint32_t OverlayNameOnLocalVideo = 0;
    uint32_t OverlayNameOnRemoteVideo = 0;
    int32_t InitWndMode = 0;
    int32_t InitWndVideoRelayID = 0;
    uint32_t InitWndDataActive = 0;
    int32_t MaxVideoSplitCount = 0;
    int32_t Reserved = 1;  // set here only; no loader touches it
    std::u16string AdConfig;
    std::vector<std::string> DefaultServerList;  // front servers, in file order
    std::map<std::string, std::string> AppCustomParam;
    uint8_t EnableWB = 0;
    uint8_t EnableWEB = 0;
    uint8_t EnableVNC = 0;
    uint8_t EnableMedia = 0;
    uint8_t EnableChat = 0;
    uint8_t EnableFile = 0;
    int32_t EnableVote = 0;
    uint8_t EnableAudio = 0;
    uint8_t EnableVideo = 0;
    uint8_t SupportMultiVideoChannel = 0;
    uint8_t SupportDualMode = 0;
    uint8_t EnableAVMix = 0;
    uint8_t WndMode = 0;
    uint32_t AudioBrdCount = 0;
    uint32_t VideoBrdCount = 0;
    uint32_t VideoRcvCountChair = 0;
    uint32_t VideoRcvCountAttender = 0;
    uint32_t MaxVideoWidth = 0;
    uint32_t MaxVideoHeight = 0;
    uint32_t MaxVideoBitrate = 0;  // thousands of bit/s
    uint32_t MaxFrameRate = 0;
    uint32_t MaxMediaBitrate = 0;
    std::string WebServices;
    std::string R7Services;
    std::string ImServices;
    std::string HttpApiRootUrl;
    std::string LocalRootUrl;
    IntercomConfig Intercom;
    int32_t ClientLimit = 0;
    // The vendor signature of the sign-in requests (REST "venderSign" and the
    // web service's vendor constant): 32 upper-case hexadecimal digits.
    std::string VendorSign = kDefaultVendorSign;
    // Where the PrivateAuth digest takes the user digest (P1) and the time key
    // (P2) inside the key code digest: 0 <= P1 < P2 <= 40.
    int32_t CryptoAuthPos1 = kDefaultCryptoAuthPos1;
    int32_t CryptoAuthPos2 = kDefaultCryptoAuthPos2;
    // Largest REST reply body taken, in bytes.
    uint32_t RestMaxReplyBytes = kDefaultRestMaxReplyBytes;
};

inline constexpr const char kDefaultWebMailHost[] = "mail.google.com";

// The login state of the user (section "Login" except the memory-only fields).
struct LoginParam {
    uint32_t SetServerAddr = 0;
    std::vector<std::u16string> ServerAddr;  // at most 10 are stored
    std::u16string LastServerAddr;
    std::vector<std::u16string> UserName;  // at most 10 are stored
    std::u16string LastUserName;
    std::string UserPwd;       // stored enciphered, and only while SavePwd is set
    std::string RoomPassword;  // memory only
    uint32_t UnRegister = 0;
    uint32_t SavePwd = 0;
    int32_t UserLoginType = 0;   // memory only
    std::string ServerAddrLink;  // memory only, made by MakeLoginAddrLink
    uint32_t LoginRoomID = 0;
    uint32_t AutoLogin = 0;
    uint32_t IsNeedMD5Encode = 0;
    int32_t ExtValue = 0;                  // memory only; for the parts that use it
    std::string ExtText;                   // memory only; for the parts that use it
    std::u16string AccountKeyCode;         // memory only
    std::u16string AccountDisplayName;     // memory only
    std::vector<std::u16string> NickName;  // at most 10 are stored
    std::u16string WebServiceAddr;
    int32_t AccountType = 0;
    std::u16string R7ServiceAddr;
    std::u16string ImServiceAddr;
    std::string HttpApiRootUrl;
    std::string LocalRootUrl;
    // PEM file of further certificate authorities that the REST client trusts
    // beside the system's; empty: the system's only.
    std::string RestCaFile;
    // The IM service connection: 1 speaks TLS and checks the server's
    // certificate, 0 plain TCP. The CA file adds authorities beside the
    // system's, as for the REST client.
    uint32_t ImUseTls = 0;
    std::string ImCaFile;
    // The web service (SOAP): how often a request that never left is tried
    // again, and a PEM file of the authorities its https endpoints are checked
    // against (empty: the system's).
    uint32_t WebServiceRetryCount = 2;
    std::string WebServiceCaFile;
    // Host of the web mailer whose compose page the mail links open; one
    // setting for every window that writes mail through it.
    std::string WebMailHost = kDefaultWebMailHost;
};

struct SysParam {
    uint16_t Language = 0;  // 1 English, 2 Simplified Chinese
    uint32_t NotifyP2PSW = 0;
    std::string UpgradeSilentVersion;
    uint32_t AutoRun = 0;
    uint32_t ShowDept = 0;
};

struct NetworkParam {
    uint32_t SetServerPort = 0;
    uint32_t ServerPort = 0;
    uint32_t UseProxy = 0;
    uint32_t ProxyType = 0;
    char ProxyAddr[32] = {};
    uint16_t ProxyPort = 0;
    char ProxyUserName[64] = {};
    char ProxyUserPassword[64] = {};  // stored enciphered
    std::string ExtText;              // carried with the record only
    uint32_t QOS = 0;
    uint32_t PreferLoginIP = 0;
    uint32_t ReusePort = 0;
    uint32_t MTU = 0;
};

struct AVParam {
    uint32_t VideoPollTime = 0;  // seconds
    uint32_t VideoDispMode = 0;
    uint32_t OpenScreenDevice = 0;
    uint32_t VNCShareStopVideoBrd = 0;
    uint32_t MediaShareStopVideoBrd = 0;
    uint32_t ShowAllVideoInfo = 0;
    uint32_t LastAudioCapDevCount = 0;
    uint32_t LastAudioPlayDevCount = 0;
    std::u16string PhotoSavePath;
    std::u16string TestSoundAudioPath;
    uint32_t DefaultVideoCapIndex = 0;
};

// One video device: sixteen 32-bit words.
struct VideoParam {
    uint32_t VideoEncoder = 0;
    uint32_t EncoderMode = 0;
    uint32_t FrameRate = 0;
    uint32_t VBRQuality = 0;
    uint32_t Bitrate = 0;
    uint32_t KeyFrameInterval = 0;
    uint32_t VideoCapture = 0;
    uint32_t VideoWidth = 0;
    uint32_t VideoHeight = 0;
    uint32_t VideoInput = 0;
    uint32_t VideoStandand = 0;
    uint32_t AutoAdjust = 0;
    uint32_t Denoise = 0;
    uint32_t ShowSysTime = 0;
    uint32_t ShowUserName = 0;
    uint32_t VSlip = 0;
};

struct AudioParam {
    uint32_t AudioCapture = 0;
    uint32_t AudioPlayer = 0;
    uint32_t AudioInput = 0;
    uint32_t CaptureVolume = 0;
    uint32_t PlayerVolume = 0;
    uint32_t CapVolumeAutoAdjust = 0;
    uint32_t AudioEncoder = 0;
    uint32_t AEC = 0;
    uint32_t ANS = 0;
    uint32_t FEC = 0;
    uint32_t AGC = 0;
    uint32_t VAD = 0;
    uint32_t AutoAdjust = 0;
    uint32_t AudioEngine = 0;
    std::u16string LastCapDevName;
    std::u16string LastPlayDevName;
};

// A camera controlled over a serial line.
struct CameraParam {
    uint32_t DevIndex = 0;
    uint32_t CameraType = 0;
    uint32_t ControlPort = 0;
    uint32_t BaudRate = 0;
    uint32_t AddrCode = 0;
};

struct FileParam {
    std::u16string DownloadPath;
    std::u16string FileFixedFolder;
};

struct RecordParam {
    uint32_t RecordType = 0;
    uint32_t RecordQuality = 0;
    uint32_t RecordProfile = 0;
    uint32_t RecordRect = 0;
    uint32_t RecordLeft = 0;
    uint32_t RecordTop = 0;
    uint32_t RecordWidth = 0;
    uint32_t RecordHeight = 0;
    uint32_t ClipUponWnd = 0;
    uint32_t RecordAudio = 0;
    uint32_t RecordVideo = 0;
    uint32_t RecordChat = 0;
    uint32_t RecordWB = 0;
    uint32_t RecordWE = 0;
    uint32_t RecordVNC = 0;
    uint32_t MaxFileSize = 0;
    std::u16string RecordPath;
};

struct CaptionParam {
    uint32_t ScrollSpeed = 0;
    uint32_t Color = 0;
    uint32_t RollCount = 0;
    uint32_t Duration = 0;
    std::vector<std::u16string> SubTitles;  // at most 10 are loaded
};

struct LocalRecordParam {
    uint32_t Enable = 0;
    uint32_t RecordAudio = 0;
    uint32_t RecordVideo = 0;
    std::u16string RecordPath;
    uint32_t SaveDays = 0;
    uint32_t MaxFileSize = 0;
};

struct MediaShareParam {
    uint32_t AudioCodec = 0;
    uint32_t AudioFEC = 0;
    uint32_t VideoCodec = 0;
    uint32_t VideoFrameRate = 0;
    uint32_t VideoBitrate = 0;
    uint32_t ShareAudio = 0;
    uint32_t ShareVideo = 0;
    uint32_t UseRawVideoSize = 0;
    uint32_t AutoAdjust = 0;
    uint32_t ShowPlayList = 0;
    std::vector<std::u16string> PlayList;  // at most 100 are stored
};

struct MsgNotifyParam {
    uint32_t MsgFlashWnd = 0;
    uint32_t MsgAudioNotify = 0;
    uint32_t MsgPopupWindow = 0;
    uint32_t ChatMsgHotShow = 0;
    std::u16string MsgAudioPath;
    uint32_t KnockWndNotify = 0;
    uint32_t KnockAudioNotify = 0;
    std::u16string KnockAudioPath;
    uint32_t ShowUserTips = 0;
    uint32_t SaveChatMsg = 0;
    std::u16string ChatMsgSavePath;
};

// On-screen text; colours are 24-bit colour values.
struct VideoOSDParam {
    uint32_t DateTimePos = 0;
    uint32_t DateTimeSize = 0;
    uint32_t DateTimeColor = 0;
    uint32_t UserNamePos = 0;
    uint32_t UserNameSize = 0;
    uint32_t UserNameColor = 0;
};

struct DocShareParam {
    uint32_t OutType = 0;
    uint32_t SaveNotify = 0;
    uint32_t SaveInServer = 0;
};

// Each key holds the virtual-key code in its high 16 bits.
struct HotKeyDef {
    uint32_t Enable = 0;
    uint32_t MicMute = 0;
    uint32_t SoundMute = 0;
    uint32_t FullScreen = 0;
    uint32_t CycleVideoLayout = 0;
    uint32_t IncVolume = 0;
    uint32_t DecVolume = 0;
    uint32_t Speak = 0;
    uint32_t DataControl = 0;
    uint32_t Record = 0;
    uint32_t Quit = 0;
};

struct UIConfig {
    uint32_t StartPage = 0;
    uint32_t ShowAVTestWizard = 0;
};

// What the account registration form fills; memory only.
struct RegParam {
    std::u16string Value1;
    std::u16string Value2;
    std::u16string Value3;
    std::u16string Value4;
    std::u16string Value5;  // the password; sent as its digest
    std::u16string Value6;
};

// Memory only; the parts that schedule meetings fill the later fields.
struct AddMeetingParam {
    std::u16string KeyCode;  // session key code of the account login
    std::u16string Value1 = u"0";
    int32_t Value2 = 0;
    std::u16string Value3;
    std::u16string Value4;
    std::u16string Value5;
    std::u16string Value6;
};

// OAuth settings of one external-account login.
struct OldThirdLoginConfig {
    std::u16string ThirdName;
    std::u16string ClientID;
    std::u16string ClientSecret;
    std::u16string Scope;
    std::u16string RedirectUrl;
    std::u16string OAuthUrl;
    std::u16string TokenUrl;
    std::u16string ResultUrl;
};

// Settings of one contacts import.
struct OldThirdContactsConfig {
    std::u16string ThirdName;
    std::u16string RedirectUrl;
    std::u16string OAuthUrl;
    std::u16string TokenUrl;
    std::u16string ResultUrl;
    std::u16string ResultRequestHeader;
};

// Settings of one calendar service (UTF-8).
struct OldThirdCalendarConfig {
    std::string ThirdName;
    std::string RedirectUrl;
    std::string OAuthUrl;
    std::string TokenUrl;
    std::string ResultUrl;
};

// Addresses of the account service's web pages (UTF-8).
struct OldOmsUrlConfig {
    std::string SignUp;
    std::string ForgotPwd;
    std::string MyPlan;
    std::string UpdatePlan;
    std::string Help;
};

// File-sharing programs: lower-case process file name to display name.
using P2PSoftwareList = std::unordered_map<std::u16string, std::u16string>;
