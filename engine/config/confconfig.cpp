/*
 * Keeps the client's settings in memory as records and fills them from three sources in turn:
 * built-in defaults at construction, then data files, then a settings store with named sections. A
 * later source replaces only what it holds, so the order in LoadConfig decides which value wins.
 * Field lists tie record members to stored names and serve loading and saving alike. Read methods
 * hand out copies; Write methods replace a record and, where it has a section in the store, save
 * that at once. Server links, room limits and the search for running programs are worked out from
 * these records.
 */
#include "config/confconfig.h"

#include <dirent.h>
#include <tinyxml.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/addrhelpers.h"
#include "base/fileencrypt.h"
#include "base/pathhelpers.h"
#include "base/textconv.h"
#include "config/configtrace.h"
#include "config/datafiles.h"

namespace {

// Records are handed across the library boundary by value.
template <class T>
int CopyRecord(const T& from, T& to) {
    to = from;
    return 1;
}

// A written record is kept and its section saved at once.
template <class T, class Save>
int StoreRecord(T& field, const T& value, Save save) {
    // The assignment must come first, because the save callback writes the member and not the
    // argument. The 1 returned does not tell whether the store took the values.
    field = value;
    save();
    return 1;
}

// Number of video and camera entries, stored in the sections Video0 to Video5 and Cam0 to Cam5.
constexpr size_t kEntries = 6;
constexpr uint32_t kMaxSubTitles = 10;
constexpr uint32_t kMaxPlayItems = 100;

std::u16string ToU16(const QString& text) {
    // A QString already holds UTF-16, so the units are copied without conversion. The length is
    // passed along, so the copy does not stop at a zero inside the text.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

// The digits are ASCII, so widening each character is enough: u"Video" and 3 give u"Video3".
std::u16string Indexed(const char16_t* prefix, size_t index) {
    std::u16string name(prefix);
    for (char c : std::to_string(index)) name += static_cast<char16_t>(c);
    return name;
}

// A folder below the user's documents, created with its parents; the text
// uses the platform's separators.
std::u16string DocumentsFolder(const char* relative) {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty text when it cannot determine the documents folder; without the fallback
    // the path would start at the root of the file system.
    if (documents.isEmpty()) documents = QDir::homePath();
    const QString path = documents + QString::fromUtf8(relative);
    // A failure is only reported: the path is returned all the same, and writing there later can
    // still fail.
    if (!QDir().mkpath(path)) {
        ConfigTrace(ConfigTraceLevel::Warning, "folder %s cannot be created", path.toUtf8().constData());
    }
    return ToU16(QDir::toNativeSeparators(path));
}

// Where received files go when no removable drive is present and none is
// stored: the user's home folder (the second drive root of the original
// platform has no counterpart here).
std::u16string DefaultFixedFolder() { return ToU16(QDir::toNativeSeparators(QDir::homePath() + "/")); }

// ---- Section codec --------------------------------------------------------

enum class Dir { Both, LoadOnly, StoreOnly };

// One stored value of a record, bound to its field.
struct Field {
    // The constructor chosen by the variable's type sets the kind, which is the only record of
    // what ptr points to; the casts in LoadFields and StoreFields depend on it. Since ptr aims
    // into the record, a field list must not outlive the record it was made from.
    enum class Kind { U32, U16, I32, Wide, Narrow };
    Field(const char16_t* n, uint32_t& v, Dir d = Dir::Both) : name(n), kind(Kind::U32), ptr(&v), dir(d) {}
    Field(const char16_t* n, uint16_t& v, Dir d = Dir::Both) : name(n), kind(Kind::U16), ptr(&v), dir(d) {}
    Field(const char16_t* n, int32_t& v, Dir d = Dir::Both) : name(n), kind(Kind::I32), ptr(&v), dir(d) {}
    Field(const char16_t* n, std::u16string& v, Dir d = Dir::Both) : name(n), kind(Kind::Wide), ptr(&v), dir(d) {}
    Field(const char16_t* n, std::string& v, Dir d = Dir::Both) : name(n), kind(Kind::Narrow), ptr(&v), dir(d) {}
    const char16_t* name;
    Kind kind;
    void* ptr;
    Dir dir;
};
using Fields = std::vector<Field>;

// A number is assigned only after a successful read, so one that is absent from the store leaves
// the default or the data file's value standing.
void LoadFields(CSettingsPersist& store, const Fields& fields) {
    for (const Field& f : fields) {
        if (f.dir == Dir::StoreOnly) continue;
        DWORD number = 0;
        switch (f.kind) {
            case Field::Kind::U32:
                if (store.ReadNumberValue(f.name, number)) *static_cast<uint32_t*>(f.ptr) = number;
                break;
            case Field::Kind::U16:
                // The store holds 32-bit numbers and only the low 16 bits are kept here: 70000
                // would become 4464.
                if (store.ReadNumberValue(f.name, number))
                    *static_cast<uint16_t*>(f.ptr) = static_cast<uint16_t>(number);
                break;
            case Field::Kind::I32:
                if (store.ReadNumberValue(f.name, number)) *static_cast<int32_t*>(f.ptr) = static_cast<int32_t>(number);
                break;
            case Field::Kind::Wide:
                store.ReadStringValueW(f.name, *static_cast<std::u16string*>(f.ptr));
                break;
            case Field::Kind::Narrow:
                store.ReadStringValueA(f.name, *static_cast<std::string*>(f.ptr));
                break;
        }
    }
}

void StoreFields(CSettingsPersist& store, const Fields& fields) {
    for (const Field& f : fields) {
        if (f.dir == Dir::LoadOnly) continue;
        switch (f.kind) {
            case Field::Kind::U32:
                store.WriteNumberValue(f.name, *static_cast<const uint32_t*>(f.ptr));
                break;
            case Field::Kind::U16:
                store.WriteNumberValue(f.name, *static_cast<const uint16_t*>(f.ptr));
                break;
            case Field::Kind::I32:
                // Signed values travel as unsigned ones: -1 is stored as 4294967295, and the cast
                // in LoadFields turns it back into -1.
                store.WriteNumberValue(f.name, static_cast<DWORD>(*static_cast<const int32_t*>(f.ptr)));
                break;
            case Field::Kind::Wide:
                store.WriteStringValueW(f.name, static_cast<const std::u16string*>(f.ptr)->c_str());
                break;
            case Field::Kind::Narrow:
                store.WriteStringValueA(f.name, static_cast<const std::string*>(f.ptr)->c_str());
                break;
        }
    }
}

// A missing section returns false and leaves the record untouched. The store itself remembers
// which key is open, so one section must be closed before the next is opened.
bool LoadSection(CSettingsPersist& store, const char16_t* section, const Fields& fields) {
    if (!store.OpenKey(section)) return false;
    LoadFields(store, fields);
    store.CloseKey();
    return true;
}

// Uses CreateKey and not OpenKey, because at a first save the section does not exist yet.
bool StoreSection(CSettingsPersist& store, const char16_t* section, const Fields& fields) {
    if (!store.CreateKey(section)) return false;
    StoreFields(store, fields);
    store.CloseKey();
    return true;
}

// The names are the stored format: after a rename, values saved under the old name are no longer
// found. The record is taken by non-const reference because the same list also serves loading.
Fields SysFields(SysParam& p) {
    return {{u"Language", p.Language},
            {u"NotifyP2PSW", p.NotifyP2PSW},
            {u"UpgradeSilentVersion", p.UpgradeSilentVersion},
            {u"AutoRun", p.AutoRun},
            {u"ShowDept", p.ShowDept}};
}

// Holds the plain values only. The histories, the password and the service addresses need lists,
// enciphering or a rule for empty text, so LoadLoginParam and SaveLoginParam treat them
// separately.
Fields LoginFields(LoginParam& p) {
    return {{u"LastServerAddr", p.LastServerAddr},
            {u"LastUserName", p.LastUserName},
            {u"SavePwd", p.SavePwd},
            {u"LoginRoomID", p.LoginRoomID},
            {u"UnRegister", p.UnRegister},
            {u"SetServerAddr", p.SetServerAddr},
            {u"AutoLogin", p.AutoLogin},
            {u"IsNeedMD5Encode", p.IsNeedMD5Encode},
            {u"AccountType", p.AccountType},
            {u"ImUseTls", p.ImUseTls},
            {u"WebServiceRetryCount", p.WebServiceRetryCount}};
}

// AutoAdjust and AudioEngine are written but not read back, so a new start begins with the 1 that
// GetDefaultAudioParam gives each of them, whatever was saved.
Fields AudioFields(AudioParam& p) {
    return {{u"AudioCapture", p.AudioCapture},
            {u"AudioPlayer", p.AudioPlayer},
            {u"AudioInput", p.AudioInput},
            {u"CaptureVolume", p.CaptureVolume},
            {u"PlayerVolume", p.PlayerVolume},
            {u"CapVolumeAutoAdjust", p.CapVolumeAutoAdjust},
            {u"AudioEncoder", p.AudioEncoder},
            {u"AEC", p.AEC},
            {u"ANS", p.ANS},
            {u"AGC", p.AGC},
            {u"FEC", p.FEC},
            {u"VAD", p.VAD},
            {u"LastCapDevName", p.LastCapDevName},
            {u"LastPlayDevName", p.LastPlayDevName},
            {u"AutoAdjust", p.AutoAdjust, Dir::StoreOnly},
            {u"AudioEngine", p.AudioEngine, Dir::StoreOnly}};
}

// AutoAdjust is written but not read back, as in the audio section. The spelling VideoStandand is
// part of the stored format and has to stay.
Fields VideoFields(VideoParam& p) {
    return {{u"VideoCapture", p.VideoCapture},
            {u"VideoEncoder", p.VideoEncoder},
            {u"EncoderMode", p.EncoderMode},
            {u"FrameRate", p.FrameRate},
            {u"VBRQuality", p.VBRQuality},
            {u"Bitrate", p.Bitrate},
            {u"KeyFrameInterval", p.KeyFrameInterval},
            {u"VideoWidth", p.VideoWidth},
            {u"VideoHeight", p.VideoHeight},
            {u"VideoInput", p.VideoInput},
            {u"VideoStandand", p.VideoStandand},
            {u"Denoise", p.Denoise},
            {u"VSlip", p.VSlip},
            {u"ShowSysTime", p.ShowSysTime},
            {u"ShowUserName", p.ShowUserName},
            {u"AutoAdjust", p.AutoAdjust, Dir::StoreOnly}};
}

Fields CameraFields(CameraParam& p) {
    return {{u"DevIndex", p.DevIndex},
            {u"CameraType", p.CameraType},
            {u"ControlPort", p.ControlPort},
            {u"BaudRate", p.BaudRate},
            {u"AddrCode", p.AddrCode}};
}

Fields RecordFields(RecordParam& p) {
    return {{u"RecordType", p.RecordType},   {u"RecordQuality", p.RecordQuality}, {u"RecordProfile", p.RecordProfile},
            {u"RecordRect", p.RecordRect},   {u"RecordLeft", p.RecordLeft},       {u"RecordTop", p.RecordTop},
            {u"RecordWidth", p.RecordWidth}, {u"RecordHeight", p.RecordHeight},   {u"ClipUponWnd", p.ClipUponWnd},
            {u"RecordAudio", p.RecordAudio}, {u"RecordVideo", p.RecordVideo},     {u"RecordChat", p.RecordChat},
            {u"RecordWB", p.RecordWB},       {u"RecordWE", p.RecordWE},           {u"RecordVNC", p.RecordVNC},
            {u"MaxFileSize", p.MaxFileSize}, {u"RecordPath", p.RecordPath}};
}

Fields CaptionFields(CaptionParam& p) {
    return {
        {u"ScrollSpeed", p.ScrollSpeed}, {u"Color", p.Color}, {u"RollCount", p.RollCount}, {u"Duration", p.Duration}};
}

// The proxy's address, user name and password are missing here because they are fixed character
// buffers, for which Field has no kind; LoadNetParam and SaveNetParam handle them.
Fields NetFields(NetworkParam& p) {
    return {{u"SetServerPort", p.SetServerPort}, {u"ServerPort", p.ServerPort}, {u"UseProxy", p.UseProxy},
            {u"ProxyType", p.ProxyType},         {u"ProxyPort", p.ProxyPort},   {u"QOS", p.QOS},
            {u"PreferLoginIP", p.PreferLoginIP}, {u"ReusePort", p.ReusePort},   {u"MTU", p.MTU}};
}

// TestSoundAudioPath can be set in the store but is not written back, so the default path below
// the program folder does not become fixed there.
Fields AVFields(AVParam& p) {
    return {{u"PhotoSavePath", p.PhotoSavePath},
            {u"VideoPollTime", p.VideoPollTime},
            {u"VideoDispMode", p.VideoDispMode},
            {u"OpenScreenDevice", p.OpenScreenDevice},
            {u"VNCShareStopVideoBrd", p.VNCShareStopVideoBrd},
            {u"MediaShareStopVideoBrd", p.MediaShareStopVideoBrd},
            {u"ShowAllVideoInfo", p.ShowAllVideoInfo},
            {u"LastAudioCapDevCount", p.LastAudioCapDevCount},
            {u"LastAudioPlayDevCount", p.LastAudioPlayDevCount},
            {u"DefaultVideoCapIndex", p.DefaultVideoCapIndex},
            {u"TestSoundAudioPath", p.TestSoundAudioPath, Dir::LoadOnly}};
}

Fields LocalRecordFields(LocalRecordParam& p) {
    return {{u"Enable", p.Enable},         {u"RecordAudio", p.RecordAudio}, {u"RecordVideo", p.RecordVideo},
            {u"RecordPath", p.RecordPath}, {u"SaveDays", p.SaveDays},       {u"MaxFileSize", p.MaxFileSize}};
}

Fields MediaShareFields(MediaShareParam& p) {
    return {{u"AudioCodec", p.AudioCodec},     {u"AudioFEC", p.AudioFEC},
            {u"VideoCodec", p.VideoCodec},     {u"VideoFrameRate", p.VideoFrameRate},
            {u"VideoBitrate", p.VideoBitrate}, {u"ShareAudio", p.ShareAudio},
            {u"ShareVideo", p.ShareVideo},     {u"UseRawVideoSize", p.UseRawVideoSize},
            {u"AutoAdjust", p.AutoAdjust},     {u"ShowPlayList", p.ShowPlayList}};
}

Fields MsgNotifyFields(MsgNotifyParam& p) {
    return {{u"MsgFlashWnd", p.MsgFlashWnd},       {u"MsgPopupWindow", p.MsgPopupWindow},
            {u"MsgAudioNotify", p.MsgAudioNotify}, {u"MsgAudioPath", p.MsgAudioPath},
            {u"KnockWndNotify", p.KnockWndNotify}, {u"KnockAudioNotify", p.KnockAudioNotify},
            {u"KnockAudioPath", p.KnockAudioPath}, {u"ShowUserTips", p.ShowUserTips},
            {u"SaveChatMsg", p.SaveChatMsg},       {u"ChatMsgSavePath", p.ChatMsgSavePath},
            {u"ChatMsgHotShow", p.ChatMsgHotShow}};
}

Fields OSDFields(VideoOSDParam& p) {
    return {{u"DateTimePos", p.DateTimePos}, {u"DateTimeSize", p.DateTimeSize}, {u"DateTimeColor", p.DateTimeColor},
            {u"UserNamePos", p.UserNamePos}, {u"UserNameSize", p.UserNameSize}, {u"UserNameColor", p.UserNameColor}};
}

Fields DocShareFields(DocShareParam& p) {
    return {{u"OutType", p.OutType}, {u"SaveInServer", p.SaveInServer}, {u"SaveNotify", p.SaveNotify}};
}

Fields HotKeyFields(HotKeyDef& p) {
    return {{u"Enable", p.Enable},
            {u"Quit", p.Quit},
            {u"Speak", p.Speak},
            {u"DataControl", p.DataControl},
            {u"Record", p.Record},
            {u"FullScreen", p.FullScreen},
            {u"CycleVideoLayout", p.CycleVideoLayout},
            {u"MicMute", p.MicMute},
            {u"SoundMute", p.SoundMute},
            {u"DecVolume", p.DecVolume},
            {u"IncVolume", p.IncVolume}};
}

Fields UIFields(UIConfig& p) { return {{u"StartPage", p.StartPage}, {u"ShowAVTestWizard", p.ShowAVTestWizard}}; }

// Loads one history list of the login section: indexes 0 to 9, repeated
// entries skipped.
void LoadHistory(CSettingsPersist& store, const char16_t* prefix, std::vector<std::u16string>& list) {
    // A missing index is skipped and the later ones are still read. Stored values a, b, a give the
    // list a, b: the first occurrence keeps its place.
    list.clear();
    for (size_t i = 0; i < CConfConfig::kMaxStoredHistory; ++i) {
        std::u16string text;
        if (store.ReadStringValueW(Indexed(prefix, i).c_str(), text) && !CConfConfig::FindString(list, text)) {
            list.push_back(text);
        }
    }
}

// Stores the first ten entries and removes stored entries beyond the list,
// so an entry the user deleted does not come back at the next load.
void StoreHistory(CSettingsPersist& store, const char16_t* prefix, const std::vector<std::u16string>& list) {
    // With three entries, indexes 0 to 2 are written and 3 to 9 deleted. With twelve, the last two
    // are not stored.
    const size_t count = std::min(list.size(), CConfConfig::kMaxStoredHistory);
    for (size_t i = 0; i < count; ++i) store.WriteStringValueW(Indexed(prefix, i).c_str(), list[i].c_str());
    for (size_t i = count; i < CConfConfig::kMaxStoredHistory; ++i) store.DeleteValue(Indexed(prefix, i).c_str());
}

// An 8-bit text into a fixed buffer, taken only when shorter than `limit` bytes.
bool CopyFixed(const std::string& text, char* buffer, size_t size, size_t limit) {
    // Both tests use >= to leave room for the ending zero: with a limit of 31, at most 30 bytes
    // are taken. Text that is too long is refused whole and leaves the buffer as it was. Zeroing
    // the buffer first keeps the tail of a longer old text from staying behind.
    if (text.size() >= limit || text.size() >= size) return false;
    std::memset(buffer, 0, size);
    std::memcpy(buffer, text.data(), text.size());
    return true;
}

// strnlen stops at the buffer's size, so a buffer filled to its last byte without an ending zero
// is still read within its bounds.
std::string FixedText(const char* buffer, size_t size) { return std::string(buffer, strnlen(buffer, size)); }

std::u16string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return ToU16(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
}

// The running processes from /proc: the executable's file name, or the
// first argument's, or the kernel's short name.
std::vector<CConfConfig::ProcessEntry> SystemProcesses() {
    std::vector<CConfConfig::ProcessEntry> list;
    DIR* dir = opendir("/proc");
    if (dir == nullptr) return list;
    while (const dirent* entry = readdir(dir)) {
        const char* p = entry->d_name;
        // Besides processes, /proc holds entries such as "self" and "meminfo"; process folders are
        // those whose names are digits only.
        if (*p == 0 || std::strspn(p, "0123456789") != std::strlen(p)) continue;
        const std::string base = std::string("/proc/") + p;
        CConfConfig::ProcessEntry process;
        process.pid = std::stoul(p);
        char target[4096];
        // The link cannot be read for kernel threads, nor for other users' processes without the
        // rights, which leads to the fallbacks below. readlink adds no ending zero, so the text is
        // built from the returned length.
        const ssize_t n = readlink((base + "/exe").c_str(), target, sizeof(target) - 1);
        if (n > 0) {
            process.exeName = BaseName(std::string(target, static_cast<size_t>(n)));
        } else {
            std::ifstream cmdline(base + "/cmdline", std::ios::binary);
            std::string first;
            // Arguments in cmdline are separated by zero bytes, so reading up to the first one
            // gives the program as it was called. Kernel threads have an empty cmdline, which
            // leaves comm, a name the kernel cuts to 15 characters.
            std::getline(cmdline, first, '\0');
            if (!first.empty()) {
                process.exeName = BaseName(first);
            } else {
                std::ifstream comm(base + "/comm");
                std::string name;
                std::getline(comm, name);
                process.exeName = BaseName(name);
            }
        }
        // A process can end between the listing and these reads; then no name is found and it is
        // left out.
        if (!process.exeName.empty()) list.push_back(process);
    }
    closedir(dir);
    return list;
}

// The entry of a third-party list with the given name: 1 and a copy, or 0.
template <class Entry, class Char>
int FindThird(const std::vector<Entry>& list, const Char* name, Entry& out) {
    // Tested before the loop because comparing a string with a null pointer is undefined.
    if (name == nullptr) return 0;
    for (const Entry& entry : list) {
        if (entry.ThirdName == name) {
            out = entry;
            return 1;
        }
    }
    return 0;
}

}  // namespace

// ---- Construction and defaults --------------------------------------------

CConfConfig::CConfConfig() { InitConfig(); }

// Releases the object's own store only; one handed in through SetSettingsStore is left to its
// owner.
CConfConfig::~CConfConfig() { m_regPersist.Release(); }

int CConfConfig::IsHardwareClient() { return m_clientConfig.TerminalType == 2 ? 1 : 0; }

int CConfConfig::InitConfig() {
    // Comes first because several default paths below are built from this folder. They are joined
    // without a separator, so the folder text has to end in one.
    m_programFolder = GetModuleDirectory(nullptr);

    OldClientConfig& c = m_clientConfig;
    c.AppCustomParam.clear();
    c.BuildNum.clear();
    c.Version = u"03.08.03.05";
    c.GroupName = u"Velmora";
    c.ProductName = u"VelmoraDesktop";
    c.ProductID = u"KVS001";
    c.FrontSrvAppID = 20;
    c.RoomAppID = 11;
    c.ProductSeries = 1;
    c.ClientType = 1;
    c.TerminalType = 1;
    c.DownloadBitrate = 256000;
    c.ClientMode = 1;
    c.EnableVirtualVideoDev = 0;
    c.SupportScreenDevice = 0;
    c.ShowUserListTree = 0;
    c.OverlayNameOnLocalVideo = 1;
    c.OverlayNameOnRemoteVideo = 0;
    c.InitWndMode = 1;
    c.InitWndVideoRelayID = 0;
    c.InitWndDataActive = 1;
    c.MaxVideoSplitCount = 16;
    c.AdConfig.clear();
    c.DefaultServerList.clear();
    // Features start enabled because AdjustByRoomConfig can only switch them off: one that is 0
    // here stays off in every room.
    c.EnableWB = c.EnableWEB = c.EnableVNC = c.EnableMedia = c.EnableChat = c.EnableFile = 1;
    c.EnableVote = 1;
    c.EnableAudio = c.EnableVideo = 1;
    c.SupportMultiVideoChannel = 1;
    c.SupportDualMode = 1;
    c.EnableAVMix = 1;
    c.WndMode = 0;
    // These counts and the maximum sizes and rates below are ceilings, which a room can lower but
    // not raise.
    c.AudioBrdCount = c.VideoBrdCount = c.VideoRcvCountChair = c.VideoRcvCountAttender = 300;
    c.MaxVideoWidth = 720;
    c.MaxVideoHeight = 576;
    c.MaxVideoBitrate = 512;
    c.MaxFrameRate = 30;
    c.MaxMediaBitrate = 256;
    c.WebServices.clear();
    c.R7Services.clear();
    c.ImServices.clear();
    c.HttpApiRootUrl.clear();
    c.LocalRootUrl.clear();
    c.Intercom = IntercomConfig();
    c.VendorSign = kDefaultVendorSign;
    c.CryptoAuthPos1 = kDefaultCryptoAuthPos1;
    c.CryptoAuthPos2 = kDefaultCryptoAuthPos2;
    c.RestMaxReplyBytes = kDefaultRestMaxReplyBytes;

    LoginParam& l = m_loginParam;
    l.SetServerAddr = 0;
    l.ServerAddr.clear();
    l.LastServerAddr.clear();
    l.UserName.clear();
    l.LastUserName.clear();
    l.UserPwd.clear();
    l.RoomPassword.clear();
    l.UnRegister = 0;
    l.SavePwd = 0;
    l.UserLoginType = 1;
    l.ServerAddrLink.clear();
    l.LoginRoomID = 0;
    l.AutoLogin = 0;
    l.IsNeedMD5Encode = 1;
    l.ExtValue = 0;
    l.ExtText.clear();
    l.AccountKeyCode.clear();
    l.AccountDisplayName.clear();
    l.NickName.clear();
    l.WebServiceAddr.clear();
    l.AccountType = 1;
    l.R7ServiceAddr.clear();
    l.ImServiceAddr.clear();
    l.HttpApiRootUrl.clear();
    l.LocalRootUrl.clear();
    l.RestCaFile.clear();
    // The IM login carries a password digest: TLS unless a server has none.
    l.ImUseTls = 1;
    l.ImCaFile.clear();
    l.WebServiceRetryCount = 2;
    l.WebServiceCaFile.clear();
    l.WebMailHost = kDefaultWebMailHost;

    GetDefaultNetParam(m_netParam);

    m_sysParam.Language = 1;
    m_sysParam.NotifyP2PSW = 1;
    m_sysParam.UpgradeSilentVersion.clear();
    m_sysParam.AutoRun = 0;
    m_sysParam.ShowDept = 0;

    AVParam& av = m_avParam;
    av.VideoPollTime = 15;
    av.VideoDispMode = 3;
    av.OpenScreenDevice = 0;
    av.VNCShareStopVideoBrd = 0;
    av.MediaShareStopVideoBrd = 1;
    av.ShowAllVideoInfo = 0;
    av.LastAudioCapDevCount = 0;
    av.LastAudioPlayDevCount = 0;
    av.PhotoSavePath = m_programFolder + u"Photo";
    av.TestSoundAudioPath = m_programFolder + u"Sound/LoopyMusic.wav";
    av.DefaultVideoCapIndex = 0;

    m_audioParam.AudioCapture = 0;
    m_audioParam.AudioPlayer = 0;
    m_audioParam.AudioInput = 4099;
    m_audioParam.CaptureVolume = 100;
    m_audioParam.PlayerVolume = 80;
    // Fills in the codec and processing settings but leaves devices and volumes alone, so those
    // have to be set here.
    GetDefaultAudioParam(m_audioParam);

    // Each entry starts on the capture device of its own index, so entry 2 uses device 2.
    for (size_t i = 0; i < kEntries; ++i) {
        m_videoParam[i].VideoCapture = static_cast<uint32_t>(i);
        m_videoParam[i].VideoInput = 0;
        m_videoParam[i].VideoStandand = 1;
        GetDefaultVideoParam(m_videoParam[i]);
    }
    for (size_t i = 0; i < kEntries; ++i) {
        m_cameraParam[i].DevIndex = static_cast<uint32_t>(i);
        m_cameraParam[i].CameraType = 0;
        m_cameraParam[i].ControlPort = 0;
        m_cameraParam[i].BaudRate = 9600;
        m_cameraParam[i].AddrCode = 1;
    }

    m_fileParam.DownloadPath = m_programFolder + u"RecvFiles";

    RecordParam& r = m_recordParam;
    r.RecordType = 2;
    r.RecordQuality = 6;
    r.RecordProfile = 2;
    r.RecordRect = 1;
    r.RecordLeft = r.RecordTop = r.RecordWidth = r.RecordHeight = 0;
    r.ClipUponWnd = 0;
    r.RecordAudio = r.RecordVideo = r.RecordChat = r.RecordWB = r.RecordWE = r.RecordVNC = 1;
    r.MaxFileSize = 500;
    // DocumentsFolder also creates the folder, so merely constructing this object touches the
    // disk.
    r.RecordPath = DocumentsFolder("/Velmora/Record");

    m_captionParam.ScrollSpeed = 100;
    m_captionParam.Color = 0xFF0000;
    m_captionParam.RollCount = 3;
    m_captionParam.Duration = 0;
    m_captionParam.SubTitles.clear();

    m_localRecordParam.Enable = 0;
    m_localRecordParam.RecordAudio = 1;
    m_localRecordParam.RecordVideo = 1;
    m_localRecordParam.RecordPath = m_programFolder + u"LocalRecord";
    m_localRecordParam.SaveDays = 7;
    m_localRecordParam.MaxFileSize = 500;

    MediaShareParam& m = m_mediaShareParam;
    m.AudioCodec = 7;
    m.AudioFEC = 1;
    m.VideoCodec = 3;
    m.VideoFrameRate = 15;
    m.VideoBitrate = 128000;
    m.ShareAudio = 1;
    m.ShareVideo = 1;
    m.UseRawVideoSize = 0;
    m.AutoAdjust = 1;
    m.ShowPlayList = 1;
    m.PlayList.clear();

    GetDefaultMsgNotifyParam(m_msgNotifyParam);
    GetDefaultOSDParam(m_osdParam);
    m_docShareParam.OutType = 2;
    m_docShareParam.SaveNotify = 1;
    m_docShareParam.SaveInServer = 0;
    GetDefaultHotKeyDefParam(m_hotKeyDef);
    m_uiConfig.StartPage = 3;
    m_uiConfig.ShowAVTestWizard = 1;
    return 1;
}

void CConfConfig::GetDefaultAudioParam(AudioParam& p) {
    p.AudioInput = 4099;
    p.AudioEncoder = 6;
    p.AEC = 1;
    p.AGC = 0;
    p.ANS = 1;
    p.FEC = 1;
    p.VAD = 1;
    p.AudioEngine = 1;
    p.AutoAdjust = 1;
    p.CapVolumeAutoAdjust = 0;
}

// Overwrites the quality settings but not the chosen device or input, so it can reset an entry
// without losing its camera.
void CConfConfig::GetDefaultVideoParam(VideoParam& p) {
    p.AutoAdjust = 1;
    p.FrameRate = 15;
    // Derived from the frame rate, which must therefore be set first: 15 gives a bitrate of 359700
    // and a key frame interval of 30.
    p.Bitrate = p.FrameRate * 23980;
    p.KeyFrameInterval = p.FrameRate * 2;
    p.VideoEncoder = 3;
    p.EncoderMode = 2;
    p.VideoWidth = 640;
    p.VideoHeight = 480;
    p.VBRQuality = 80;
    p.Denoise = 1;
    p.VSlip = 0;
    p.ShowSysTime = 0;
    p.ShowUserName = 1;
    p.VideoStandand = 1;
}

void CConfConfig::GetDefaultNetParam(NetworkParam& p) {
    p.SetServerPort = 0;
    p.ServerPort = kDefaultServerPort;
    p.UseProxy = 0;
    p.ProxyType = 0x4003;
    // The proxy buffers are zeroed over their full size, so nothing of an earlier address, name or
    // password stays in the record.
    std::memset(p.ProxyAddr, 0, sizeof(p.ProxyAddr));
    p.ProxyPort = 1080;
    std::memset(p.ProxyUserName, 0, sizeof(p.ProxyUserName));
    std::memset(p.ProxyUserPassword, 0, sizeof(p.ProxyUserPassword));
    p.QOS = 0;
    p.PreferLoginIP = 1;
    p.ReusePort = 1;
    p.MTU = 1024;
}

// The sound paths need m_programFolder, and the call for ChatMsgSavePath creates the chat folder
// as a side effect.
void CConfConfig::GetDefaultMsgNotifyParam(MsgNotifyParam& p) {
    p.MsgFlashWnd = 1;
    p.MsgAudioNotify = 0;
    p.MsgPopupWindow = 0;
    p.ChatMsgHotShow = 1;
    p.MsgAudioPath = m_programFolder + u"Sound/notify.wav";
    p.KnockWndNotify = 1;
    p.KnockAudioNotify = 1;
    p.KnockAudioPath = m_programFolder + u"Sound/knocking.wav";
    p.ShowUserTips = 0;
    p.SaveChatMsg = 0;
    p.ChatMsgSavePath = DocumentsFolder("/Velmora/Chat");
}

void CConfConfig::GetDefaultOSDParam(VideoOSDParam& p) {
    p.DateTimePos = 3;
    p.DateTimeSize = 2;
    p.DateTimeColor = 0xFF8000;
    p.UserNamePos = 1;
    p.UserNameSize = 2;
    p.UserNameColor = 0xFF8000;
}

// The high 16 bits hold the Windows virtual key code: F7 is 0x76, which gives 0x760000. The low 16
// bits are 0 in all of these. Enable is 0, so the keys are defined but switched off at first.
int CConfConfig::GetDefaultHotKeyDefParam(HotKeyDef& p) {
    p.Enable = 0;
    p.MicMute = 0x760000;           // F7
    p.SoundMute = 0x770000;         // F8
    p.FullScreen = 0x740000;        // F5
    p.CycleVideoLayout = 0x750000;  // F6
    p.IncVolume = 0x790000;         // F10
    p.DecVolume = 0x780000;         // F9
    p.Speak = 0x710000;             // F2
    p.DataControl = 0x720000;       // F3
    p.Record = 0x730000;            // F4
    p.Quit = 0x1B0000;              // Esc
    return 1;
}

// ---- Load and save --------------------------------------------------------

int CConfConfig::LoadConfig(HMODULE module) {
    // Must be set before the data files are read, since DataFilePath falls back to this module's
    // folder.
    m_module = module;
    // The data files come before the store because the store needs their results: the password
    // key, and the group and product names passed to Init. A file that cannot be read leaves the
    // earlier values in place and does not stop the load.
    LoadClientConfig();
    LoadThirdConfig();
    LoadOmsUrlConfig();

    CSettingsPersist& store = Store();
    // Going back to the built-in key first keeps the key of an earlier LoadConfig from staying in
    // use when config.data no longer gives one.
    store.ResetPasswordKey();
    if (!m_passwordKeyText.empty() && !store.SetPasswordKeyText(m_passwordKeyText.c_str())) {
        ConfigTrace(ConfigTraceLevel::Error,
                    "config.data: PasswordKey is not 32 hexadecimal digits; the built-in password key is used");
    }
    store.Init(m_clientConfig.GroupName.c_str(), m_clientConfig.ProductName.c_str());

    // From here on stored values replace those from the defaults and data files. The sections do
    // not depend on each other, except that LoadLoginParam looks at the default server list that
    // is already in m_clientConfig.
    LoadSysParam();
    LoadLoginParam();
    LoadAudioParam();
    for (uint8_t i = 0; i < kEntries; ++i) LoadVideoParam(i);
    for (uint8_t i = 0; i < kEntries; ++i) LoadCameraParam(i);
    LoadFileParam();
    LoadRecordParam();
    LoadCaptionParam();
    LoadNetParam();
    LoadAVParam();
    LoadLocalRecordParam();
    LoadMediaShareParam();
    LoadMsgNotifyParam();
    LoadOSDParam();
    LoadDocShareParam();
    LoadHotKeyDefParam();
    LoadUIConfig();
    return 1;
}

// Writes the sections whether or not their values changed. One that cannot be created is skipped
// without stopping the rest, and the result is 1 either way.
int CConfConfig::SaveConfig() {
    SaveSysParam();
    SaveLoginParam();
    SaveAudioParam();
    for (uint8_t i = 0; i < kEntries; ++i) SaveVideoParam(i);
    for (uint8_t i = 0; i < kEntries; ++i) SaveCameraParam(i);
    SaveFileParam();
    SaveRecordParam();
    SaveCaptionParam();
    SaveNetParam();
    SaveAVParam();
    SaveLocalRecordParam();
    SaveMediaShareParam();
    SaveMsgNotifyParam();
    SaveOSDParam();
    SaveDocShareParam();
    SaveHotKeyDefParam();
    return 1;
}

void CConfConfig::LoadSysParam() {
    LoadSection(Store(), u"System", SysFields(m_sysParam));
    // The program list does not depend on the stored section.
    LoadP2PSoftware();
}

void CConfConfig::SaveSysParam() { StoreSection(Store(), u"System", SysFields(m_sysParam)); }

void CConfConfig::LoadLoginParam() {
    CSettingsPersist& store = Store();
    if (!store.OpenKey(u"Login")) return;
    LoginParam& l = m_loginParam;
    LoadHistory(store, u"ServerAddr", l.ServerAddr);
    LoadHistory(store, u"UserName", l.UserName);
    LoadHistory(store, u"NickName", l.NickName);
    // Has to run before the password is read, because SavePwd is among these fields and decides
    // the next step.
    LoadFields(store, LoginFields(l));
    // A password is kept only while the user asks for it.
    if (l.SavePwd) store.ReadPassword(u"UserPwd", l.UserPwd);
    // Empty stored text is passed over, so an address that config.data supplied stays in force.
    for (auto [name, field] :
         {std::make_pair(u"WebServiceAddr", &l.WebServiceAddr), std::make_pair(u"R7ServiceAddr", &l.R7ServiceAddr),
          std::make_pair(u"ImServiceAddr", &l.ImServiceAddr)}) {
        std::u16string text;
        if (store.ReadStringValueW(name, text) && !text.empty()) *field = text;
    }
    // These members are 8-bit text, so the stored wide text is converted to UTF-8 on the way. Text
    // the conversion refuses leaves the earlier value, just as empty text does.
    for (auto [name, field] :
         {std::make_pair(u"HttpApiRootUrl", &l.HttpApiRootUrl), std::make_pair(u"LocalRootUrl", &l.LocalRootUrl),
          std::make_pair(u"RestCaFile", &l.RestCaFile), std::make_pair(u"ImCaFile", &l.ImCaFile),
          std::make_pair(u"WebServiceCaFile", &l.WebServiceCaFile), std::make_pair(u"WebMailHost", &l.WebMailHost)}) {
        std::u16string text;
        char buffer[1024];
        if (store.ReadStringValueW(name, text) && !text.empty() &&
            WideToUtf8(text.c_str(), buffer, sizeof(buffer)) != 0) {
            *field = buffer;
        }
    }
    store.CloseKey();
    // With no default servers the user has to name one, and MakeLoginAddrLink uses LastServerAddr
    // only while SetServerAddr is set.
    if (l.SetServerAddr == 0 && m_clientConfig.DefaultServerList.empty()) l.SetServerAddr = 1;
}

// Only the stored password depends on SavePwd: m_loginParam keeps UserPwd in either case, so the
// running session can still log in with it.
void CConfConfig::SaveLoginParam() {
    CSettingsPersist& store = Store();
    if (!store.CreateKey(u"Login")) return;
    LoginParam& l = m_loginParam;
    StoreHistory(store, u"ServerAddr", l.ServerAddr);
    StoreHistory(store, u"UserName", l.UserName);
    StoreHistory(store, u"NickName", l.NickName);
    StoreFields(store, LoginFields(l));
    // Without the user's consent an empty value replaces any stored password.
    store.WritePassword(u"UserPwd", l.SavePwd ? l.UserPwd.c_str() : "");
    // These are written even when empty. LoadLoginParam skips empty text, so clearing an address
    // brings back the one from the data file at the next start.
    store.WriteStringValueW(u"WebServiceAddr", l.WebServiceAddr.c_str());
    store.WriteStringValueW(u"R7ServiceAddr", l.R7ServiceAddr.c_str());
    store.WriteStringValueW(u"ImServiceAddr", l.ImServiceAddr.c_str());
    store.WriteStringValueA(u"HttpApiRootUrl", l.HttpApiRootUrl.c_str());
    store.WriteStringValueA(u"LocalRootUrl", l.LocalRootUrl.c_str());
    store.WriteStringValueA(u"RestCaFile", l.RestCaFile.c_str());
    store.WriteStringValueA(u"ImCaFile", l.ImCaFile.c_str());
    store.WriteStringValueA(u"WebServiceCaFile", l.WebServiceCaFile.c_str());
    store.WriteStringValueA(u"WebMailHost", l.WebMailHost.c_str());
    store.CloseKey();
}

void CConfConfig::LoadAudioParam() { LoadSection(Store(), u"Audio", AudioFields(m_audioParam)); }

void CConfConfig::SaveAudioParam() { StoreSection(Store(), u"Audio", AudioFields(m_audioParam)); }

void CConfConfig::LoadVideoParam(uint8_t index) {
    // Guards the array: an index of 6 or more is ignored without a message. The save method and
    // the camera pair do the same.
    if (index >= kEntries) return;
    LoadSection(Store(), Indexed(u"Video", index).c_str(), VideoFields(m_videoParam[index]));
}

void CConfConfig::SaveVideoParam(uint8_t index) {
    if (index >= kEntries) return;
    StoreSection(Store(), Indexed(u"Video", index).c_str(), VideoFields(m_videoParam[index]));
}

void CConfConfig::LoadCameraParam(uint8_t index) {
    if (index >= kEntries) return;
    LoadSection(Store(), Indexed(u"Cam", index).c_str(), CameraFields(m_cameraParam[index]));
}

void CConfConfig::SaveCameraParam(uint8_t index) {
    if (index >= kEntries) return;
    StoreSection(Store(), Indexed(u"Cam", index).c_str(), CameraFields(m_cameraParam[index]));
}

void CConfConfig::LoadFileParam() {
    char16_t usb[MAX_PATH];
    // A removable drive wins over a stored folder: once it has filled FileFixedFolder, the test
    // below no longer reads the store.
    if (FindUsbDrive(usb, MAX_PATH)) m_fileParam.FileFixedFolder = usb;
    CSettingsPersist& store = Store();
    if (!store.OpenKey(u"File")) return;
    store.ReadStringValueW(u"DownloadPath", m_fileParam.DownloadPath);
    // Without a drive, the stored folder is tried next, and the home folder stands in when none is
    // stored.
    if (m_fileParam.FileFixedFolder.empty() &&
        !store.ReadStringValueW(u"FileFixedFolder", m_fileParam.FileFixedFolder)) {
        m_fileParam.FileFixedFolder = DefaultFixedFolder();
    }
    store.CloseKey();
}

// FileFixedFolder is not written, because each load finds it again from the drive, the store or
// the home folder.
void CConfConfig::SaveFileParam() {
    CSettingsPersist& store = Store();
    if (!store.CreateKey(u"File")) return;
    store.WriteStringValueW(u"DownloadPath", m_fileParam.DownloadPath.c_str());
    store.CloseKey();
}

void CConfConfig::LoadRecordParam() { LoadSection(Store(), u"Record", RecordFields(m_recordParam)); }

void CConfConfig::SaveRecordParam() { StoreSection(Store(), u"Record", RecordFields(m_recordParam)); }

void CConfConfig::LoadCaptionParam() {
    CSettingsPersist& store = Store();
    if (!store.OpenKey(u"SubTitles")) return;
    LoadFields(store, CaptionFields(m_captionParam));
    m_captionParam.SubTitles.clear();
    DWORD count = 0;
    if (store.ReadNumberValue(u"SubTitleCount", count)) {
        // Bounds the loop whatever number the store holds: a count of 5000 leads to 10 reads. An
        // entry missing among them is skipped and the later ones are still taken.
        count = std::min<DWORD>(count, kMaxSubTitles);
        for (DWORD i = 0; i < count; ++i) {
            std::u16string text;
            if (store.ReadStringValueW(Indexed(u"SubTitle", i).c_str(), text)) m_captionParam.SubTitles.push_back(text);
        }
    }
    store.CloseKey();
}

// The count is written next to the texts because LoadCaptionParam reads only as many as it names;
// texts left over from a longer list stay in the store but are not read.
void CConfConfig::SaveCaptionParam() {
    CSettingsPersist& store = Store();
    if (!store.CreateKey(u"SubTitles")) return;
    StoreFields(store, CaptionFields(m_captionParam));
    const auto& texts = m_captionParam.SubTitles;
    store.WriteNumberValue(u"SubTitleCount", static_cast<DWORD>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        store.WriteStringValueW(Indexed(u"SubTitle", i).c_str(), texts[i].c_str());
    store.CloseKey();
}

void CConfConfig::LoadNetParam() {
    CSettingsPersist& store = Store();
    if (!store.OpenKey(u"Network")) return;
    NetworkParam& n = m_netParam;
    LoadFields(store, NetFields(n));
    std::string text;
    // Text that is too long is refused rather than cut, since a shortened host name would point to
    // a different host. The record then keeps its earlier value.
    if (store.ReadStringValueA(u"ProxyAddr", text)) CopyFixed(text, n.ProxyAddr, sizeof(n.ProxyAddr), 31);
    if (store.ReadStringValueA(u"ProxyUserName", text)) CopyFixed(text, n.ProxyUserName, sizeof(n.ProxyUserName), 63);
    bool plainStored = false;
    // The enciphered form is tried first. Only when that fails is the same name read as plain
    // text, and plainStored then remembers that the section must be written again.
    std::string secret;
    if (store.ReadPassword(u"ProxyUserPassword", secret)) {
        CopyFixed(secret, n.ProxyUserPassword, sizeof(n.ProxyUserPassword), 63);
    } else if (store.ReadStringValueA(u"ProxyUserPassword", secret)) {
        // Written in clear by an older client: taken once, then stored enciphered.
        plainStored = CopyFixed(secret, n.ProxyUserPassword, sizeof(n.ProxyUserPassword), 63);
    }
    // Overwrites the password in this local copy before the string gives its memory back.
    std::fill(secret.begin(), secret.end(), '\0');
    store.CloseKey();
    // The rewrite waits until the key is closed, because SaveNetParam opens the same section
    // itself. It is skipped when the plain text was too long to be taken, which would otherwise
    // replace it with the record's old value.
    if (plainStored) {
        ConfigTrace(ConfigTraceLevel::Info, "proxy password found stored in clear; storing it enciphered");
        SaveNetParam();
    }
}

void CConfConfig::SaveNetParam() {
    CSettingsPersist& store = Store();
    if (!store.CreateKey(u"Network")) return;
    NetworkParam& n = m_netParam;
    StoreFields(store, NetFields(n));
    // The buffers go through FixedText, so even one without an ending zero is written within its
    // bounds.
    store.WriteStringValueA(u"ProxyAddr", FixedText(n.ProxyAddr, sizeof(n.ProxyAddr)).c_str());
    store.WriteStringValueA(u"ProxyUserName", FixedText(n.ProxyUserName, sizeof(n.ProxyUserName)).c_str());
    std::string secret = FixedText(n.ProxyUserPassword, sizeof(n.ProxyUserPassword));
    // Uses the same name as a password stored in clear would have, so the enciphered value
    // replaces it.
    store.WritePassword(u"ProxyUserPassword", secret.c_str());
    std::fill(secret.begin(), secret.end(), '\0');
    store.CloseKey();
}

void CConfConfig::LoadAVParam() { LoadSection(Store(), u"AVSetting", AVFields(m_avParam)); }

void CConfConfig::SaveAVParam() { StoreSection(Store(), u"AVSetting", AVFields(m_avParam)); }

void CConfConfig::LoadLocalRecordParam() {
    LoadSection(Store(), u"LocalRecord", LocalRecordFields(m_localRecordParam));
}

void CConfConfig::SaveLocalRecordParam() {
    StoreSection(Store(), u"LocalRecord", LocalRecordFields(m_localRecordParam));
}

void CConfConfig::LoadMediaShareParam() {
    CSettingsPersist& store = Store();
    if (!store.OpenKey(u"MediaShare")) return;
    LoadFields(store, MediaShareFields(m_mediaShareParam));
    auto& list = m_mediaShareParam.PlayList;
    list.clear();
    // Stays 0 when no count is stored, which gives an empty list.
    DWORD count = 0;
    store.ReadNumberValue(u"PlayListCount", count);
    count = std::min<DWORD>(count, kMaxPlayItems);
    for (DWORD i = 0; i < count; ++i) {
        std::u16string item;
        // The first missing item ends the list, unlike the subtitles, where a gap is skipped.
        if (!store.ReadStringValueW(Indexed(u"PlayItem", i).c_str(), item)) break;
        list.push_back(item);
    }
    store.CloseKey();
}

void CConfConfig::SaveMediaShareParam() {
    CSettingsPersist& store = Store();
    if (!store.CreateKey(u"MediaShare")) return;
    StoreFields(store, MediaShareFields(m_mediaShareParam));
    const auto& list = m_mediaShareParam.PlayList;
    // Capped like the load, so of 150 items the first 100 are kept. Items from a longer earlier
    // list stay in the store, but the smaller count keeps them from being read.
    const size_t count = std::min<size_t>(list.size(), kMaxPlayItems);
    store.WriteNumberValue(u"PlayListCount", static_cast<DWORD>(count));
    for (size_t i = 0; i < count; ++i) store.WriteStringValueW(Indexed(u"PlayItem", i).c_str(), list[i].c_str());
    store.CloseKey();
}

void CConfConfig::LoadMsgNotifyParam() { LoadSection(Store(), u"MsgNotify", MsgNotifyFields(m_msgNotifyParam)); }

void CConfConfig::SaveMsgNotifyParam() { StoreSection(Store(), u"MsgNotify", MsgNotifyFields(m_msgNotifyParam)); }

void CConfConfig::LoadOSDParam() { LoadSection(Store(), u"OSD", OSDFields(m_osdParam)); }

void CConfConfig::SaveOSDParam() { StoreSection(Store(), u"OSD", OSDFields(m_osdParam)); }

void CConfConfig::LoadDocShareParam() { LoadSection(Store(), u"DocShare", DocShareFields(m_docShareParam)); }

void CConfConfig::SaveDocShareParam() { StoreSection(Store(), u"DocShare", DocShareFields(m_docShareParam)); }

void CConfConfig::LoadHotKeyDefParam() { LoadSection(Store(), u"HotKey", HotKeyFields(m_hotKeyDef)); }

void CConfConfig::SaveHotKeyDefParam() { StoreSection(Store(), u"HotKey", HotKeyFields(m_hotKeyDef)); }

void CConfConfig::LoadUIConfig() { LoadSection(Store(), u"UI", UIFields(m_uiConfig)); }

int CConfConfig::SaveUIConfig() {
    StoreSection(Store(), u"UI", UIFields(m_uiConfig));
    return 1;
}

// ---- Data files -----------------------------------------------------------

std::u16string CConfConfig::DataFilePath(const char16_t* fileName) const {
    // A folder given through SetDataFileFolder takes precedence over the module's own. The file
    // name is appended without a separator, so the folder must end in one.
    const std::u16string folder = !m_dataFolder.empty() ? m_dataFolder : std::u16string(GetModuleDirectory(m_module));
    // Without a folder the name alone would be looked up in the working folder.
    if (folder.empty()) return std::u16string();
    return folder + fileName;
}

// Fills both the client and the login record, which is why the stored login section has to be
// loaded afterwards. When the file cannot be read, 0 is returned and the records keep their
// defaults.
int CConfConfig::LoadClientConfig() {
    TiXmlDocument doc;
    if (!ReadDataFile(DataFilePath(u"config.data"), m_dataFileKey.get(), "root", doc)) return 0;
    std::string keyText;
    const int rc = ApplyClientConfig(doc.RootElement(), m_clientConfig, m_loginParam, &keyText);
    // Kept for LoadConfig, which passes it to the store before any password is read; the local
    // copy is then overwritten.
    m_passwordKeyText = keyText;
    std::fill(keyText.begin(), keyText.end(), '\0');
    return rc;
}

int CConfConfig::LoadThirdConfig() {
    TiXmlDocument doc;
    if (!ReadDataFile(DataFilePath(u"thirdconfig.data"), m_dataFileKey.get(), "root", doc)) return 0;
    return ApplyThirdConfig(doc.RootElement(), m_thirdLogins, m_thirdContacts, m_thirdCalendars);
}

// The root element expected here is "oms", while the other three data files use "root".
int CConfConfig::LoadOmsUrlConfig() {
    TiXmlDocument doc;
    if (!ReadDataFile(DataFilePath(u"omsurl.data"), m_dataFileKey.get(), "oms", doc)) return 0;
    return ApplyOmsUrlConfig(doc.RootElement(), m_omsUrl);
}

// Fills the table that SearchP2PSoftware compares the running processes with.
int CConfConfig::LoadP2PSoftware() {
    TiXmlDocument doc;
    if (!ReadDataFile(DataFilePath(u"p2psw.data"), m_dataFileKey.get(), "root", doc)) return 0;
    return ApplyP2PSoftware(doc.RootElement(), m_p2pSoftware);
}

// ---- Records --------------------------------------------------------------

int CConfConfig::ReadClientConfig(OldClientConfig& config) { return CopyRecord(m_clientConfig, config); }

// Changes memory only: this record has no section in the store, so the change is gone at the next
// start.
int CConfConfig::WriteClientConfig(const OldClientConfig& config) {
    m_clientConfig = config;
    return 1;
}

// A room can only take away: a feature needs both sides to allow it, and a limit becomes the
// smaller of the two. The result is written into m_clientConfig itself, so a caller who needs the
// earlier values must copy them with ReadClientConfig first.
void CConfConfig::AdjustByRoomConfig(RoomConfig& room) {
    OldClientConfig& c = m_clientConfig;
    // Any nonzero value counts as on and the result is brought to 0 or 1, in the type of the
    // client's field.
    auto both = [](auto client, auto roomValue) { return static_cast<decltype(client)>(client && roomValue ? 1 : 0); };
    c.EnableWB = both(c.EnableWB, room.EnableWB);
    c.EnableWEB = both(c.EnableWEB, room.EnableWeb);
    c.EnableVNC = both(c.EnableVNC, room.EnableApp);
    c.EnableMedia = both(c.EnableMedia, room.EnableMedia);
    c.EnableChat = both(c.EnableChat, room.EnableChat);
    c.EnableFile = both(c.EnableFile, room.EnableFile);
    c.EnableVote = both(c.EnableVote, room.EnableVote);
    c.EnableAudio = both(c.EnableAudio, room.EnableAudio);
    c.EnableVideo = both(c.EnableVideo, room.EnableVideo);
    c.SupportMultiVideoChannel = both(c.SupportMultiVideoChannel, room.EnableMultiVideo);
    c.SupportDualMode = both(c.SupportDualMode, room.EnableDualDisp);
    c.EnableAVMix = both(c.EnableAVMix, room.EnableAVMix);
    c.WndMode = room.WndMode;
    // A room mode of 0 leaves the configured start mode alone, although WndMode itself does become
    // 0.
    if (room.WndMode != 0) c.InitWndMode = room.WndMode;
    // With a client limit of 720 and a room value of 640 the limit becomes 640. A room value of -1
    // turns into 4294967295 and so leaves the client's limit, whereas 0 lowers it to 0.
    auto narrow = [](uint32_t& client, int32_t roomValue) {
        client = std::min(client, static_cast<uint32_t>(roomValue));
    };
    narrow(c.AudioBrdCount, room.AudioBrdCount);
    narrow(c.VideoBrdCount, room.VideoBrdCount);
    narrow(c.VideoRcvCountChair, room.VideoRcvCountChair);
    narrow(c.VideoRcvCountAttender, room.VideoRcvCountAttender);
    narrow(c.MaxVideoWidth, room.VideoWidth);
    narrow(c.MaxVideoHeight, room.VideoHeight);
    narrow(c.MaxVideoBitrate, room.VideoBitrate);
    narrow(c.MaxFrameRate, room.VideoFrameRate);
    narrow(c.MaxMediaBitrate, room.MediaBitrate);
}

int CConfConfig::ReadLoginParam(LoginParam& param) { return CopyRecord(m_loginParam, param); }

int CConfConfig::WriteLoginParam(const LoginParam& param) {
    return StoreRecord(m_loginParam, param, [this] { SaveLoginParam(); });
}

bool CConfConfig::ResolveHost(const std::string& host, std::string& dotted) const {
    // A resolver that has been set replaces the built-in lookup completely; its failure is final
    // and the system is not asked afterwards.
    if (m_resolver) return m_resolver(host, dotted);
    char out[64] = {};
    if (!ResolveHostAddress(host.c_str(), out)) return false;
    dotted = out;
    return true;
}

// Builds the link from the user's own server when SetServerAddr is set, else from the default
// list. An entry is "TCP:", the dotted address, a colon and the port; list entries each end in a
// semicolon, a single address does not. On failure the result is 0 and the old ServerAddrLink
// stays, so callers must check the result before using it.
int CConfConfig::MakeLoginAddrLink(LoginParam& login, NetworkParam& network) {
    // The port in the record counts only while SetServerPort is on; otherwise the default is used,
    // whatever ServerPort holds.
    const uint32_t port = network.SetServerPort ? network.ServerPort : kDefaultServerPort;
    if (port == 0 || port > 0xFFFF) {
        ConfigTrace(ConfigTraceLevel::Error, "server port %u is not a valid port; no server address made", port);
        return 0;
    }
    const std::string portText = std::to_string(port);
    if (!login.LastServerAddr.empty() && login.SetServerAddr) {
        char host[256];
        if (WideToAnsi(login.LastServerAddr.c_str(), host, sizeof(host)) == 0) {
            ConfigTrace(ConfigTraceLevel::Error, "server address is too long; no server address made");
            return 0;
        }
        std::string dotted;
        if (!ResolveHost(host, dotted)) {
            ConfigTrace(ConfigTraceLevel::Error, "server address %s cannot be resolved", host);
            return 0;
        }
        login.ServerAddrLink = "TCP:" + dotted + ":" + portText;
        return 1;
    }
    // The user chose to name a server but gave none. This fails instead of connecting to a default
    // server he did not pick.
    if (login.SetServerAddr) return 0;
    std::string link;
    for (const std::string& server : m_clientConfig.DefaultServerList) {
        std::string dotted;
        // A name that is too long or cannot be resolved costs only its own entry, and the
        // following servers are still tried.
        if (server.size() > 254 || !ResolveHost(server, dotted)) {
            ConfigTrace(ConfigTraceLevel::Warning, "front server %.254s cannot be resolved; left out", server.c_str());
            continue;
        }
        const std::string entry = "TCP:" + dotted + ":" + portText + ";";
        // Tested before appending, so the link holds whole entries only and never ends in part of
        // an address.
        if (link.size() + entry.size() > kMaxServerAddrLink) {
            ConfigTrace(ConfigTraceLevel::Warning, "server list longer than %zu characters; the rest is left out",
                        kMaxServerAddrLink);
            break;
        }
        link += entry;
    }
    // Also covers an empty default list, for which the loop does not run at all.
    if (link.empty()) {
        ConfigTrace(ConfigTraceLevel::Error, "no front server address could be resolved");
        return 0;
    }
    login.ServerAddrLink = link;
    return 1;
}

int CConfConfig::ReadSysParam(SysParam& param) { return CopyRecord(m_sysParam, param); }

int CConfConfig::WriteSysParam(const SysParam& param) {
    return StoreRecord(m_sysParam, param, [this] { SaveSysParam(); });
}

int CConfConfig::ReadNetParam(NetworkParam& param) { return CopyRecord(m_netParam, param); }

int CConfConfig::WriteNetParam(const NetworkParam& param) {
    return StoreRecord(m_netParam, param, [this] { SaveNetParam(); });
}

int CConfConfig::ReadAVParam(AVParam& param) { return CopyRecord(m_avParam, param); }

int CConfConfig::WriteAVParam(const AVParam& param) {
    return StoreRecord(m_avParam, param, [this] { SaveAVParam(); });
}

// With several channels, an index past the end goes to the last entry, so 9 becomes 5. Without
// them every index leads to entry 0, which is then the only one in use.
size_t CConfConfig::EntryIndex(uint8_t index) const {
    return m_clientConfig.SupportMultiVideoChannel ? std::min<size_t>(index, kEntries - 1) : 0;
}

int CConfConfig::ReadVideoParam(VideoParam& param, uint8_t index) {
    const size_t entry = EntryIndex(index);
    // With several channels an entry is tied to the device of its own index. This corrects the
    // kept record too, not just the copy handed out.
    if (m_clientConfig.SupportMultiVideoChannel) m_videoParam[entry].VideoCapture = static_cast<uint32_t>(entry);
    param = m_videoParam[entry];
    // The limits apply to the copy only, so the user's own size survives and returns if the limits
    // rise. Width and height are cut separately: 1280 by 720 under limits of 720 and 576 becomes
    // 720 by 576.
    param.VideoWidth = std::min(param.VideoWidth, m_clientConfig.MaxVideoWidth);
    param.VideoHeight = std::min(param.VideoHeight, m_clientConfig.MaxVideoHeight);
    return 1;
}

// An index of 6 or more is refused here, while ReadVideoParam moves it to the last entry.
int CConfConfig::WriteVideoParam(const VideoParam& param, uint8_t index) {
    if (index >= kEntries) return 0;
    const size_t entry = EntryIndex(index);
    m_videoParam[entry] = param;
    // Whatever device the caller's record names, the entry keeps the one of its own index, the
    // same rule ReadVideoParam applies.
    if (m_clientConfig.SupportMultiVideoChannel) m_videoParam[entry].VideoCapture = index;
    for (uint8_t i = 0; i < kEntries; ++i) SaveVideoParam(i);
    return 1;
}

int CConfConfig::ReadAudioParam(AudioParam& param) { return CopyRecord(m_audioParam, param); }

int CConfConfig::WriteAudioParam(const AudioParam& param) {
    return StoreRecord(m_audioParam, param, [this] { SaveAudioParam(); });
}

// Refuses an index past the end, unlike ReadVideoParam. Without several channels, indexes 0 to 5
// all give entry 0.
int CConfConfig::ReadCameraParam(CameraParam& param, uint8_t index) {
    if (index >= kEntries) return 0;
    param = m_cameraParam[EntryIndex(index)];
    return 1;
}

int CConfConfig::WriteCameraParam(const CameraParam& param, uint8_t index) {
    if (index >= kEntries) return 0;
    // Without several channels this is entry 0 for every accepted index, so a write for camera 3
    // changes what all cameras read.
    m_cameraParam[EntryIndex(index)] = param;
    for (uint8_t i = 0; i < kEntries; ++i) SaveCameraParam(i);
    return 1;
}

int CConfConfig::ReadFileParam(FileParam& param) { return CopyRecord(m_fileParam, param); }

int CConfConfig::WriteFileParam(const FileParam& param) {
    return StoreRecord(m_fileParam, param, [this] { SaveFileParam(); });
}

int CConfConfig::ReadRecordParam(RecordParam& param) { return CopyRecord(m_recordParam, param); }

int CConfConfig::WriteRecordParam(const RecordParam& param) {
    return StoreRecord(m_recordParam, param, [this] { SaveRecordParam(); });
}

int CConfConfig::WriteCaptionParam(const CaptionParam& param) {
    return StoreRecord(m_captionParam, param, [this] { SaveCaptionParam(); });
}

int CConfConfig::ReadCaptionParam(CaptionParam& param) { return CopyRecord(m_captionParam, param); }

int CConfConfig::WriteLocalRecordParam(const LocalRecordParam& param) {
    return StoreRecord(m_localRecordParam, param, [this] { SaveLocalRecordParam(); });
}

int CConfConfig::ReadLocalRecordParam(LocalRecordParam& param) { return CopyRecord(m_localRecordParam, param); }

int CConfConfig::WriteMediaShareParam(const MediaShareParam& param) {
    return StoreRecord(m_mediaShareParam, param, [this] { SaveMediaShareParam(); });
}

int CConfConfig::ReadMediaShareParam(MediaShareParam& param) { return CopyRecord(m_mediaShareParam, param); }

int CConfConfig::WriteMsgNotifyParam(const MsgNotifyParam& param) {
    return StoreRecord(m_msgNotifyParam, param, [this] { SaveMsgNotifyParam(); });
}

int CConfConfig::ReadMsgNotifyParam(MsgNotifyParam& param) { return CopyRecord(m_msgNotifyParam, param); }

int CConfConfig::WriteOSDParam(const VideoOSDParam& param) {
    return StoreRecord(m_osdParam, param, [this] { SaveOSDParam(); });
}

int CConfConfig::ReadOSDParam(VideoOSDParam& param) { return CopyRecord(m_osdParam, param); }

// Adds to the map without clearing it, and a process id that is already there keeps its old text.
int CConfConfig::SearchP2PSoftware(std::map<unsigned long, std::u16string>& found) {
    const std::vector<ProcessEntry> processes = m_processLister ? m_processLister() : SystemProcesses();
    for (const ProcessEntry& process : processes) {
        // The name is passed through LowerProcessName for the lookup, so the table must hold its
        // keys in that same form; the result shows the name as the system gave it.
        const auto it = m_p2pSoftware.find(LowerProcessName(process.exeName));
        if (it == m_p2pSoftware.end()) continue;
        // A program "Abc" whose table entry says "xyz" is reported as "Abc--xyz" under its process
        // id.
        found.emplace(process.pid, process.exeName + u"--" + it->second);
    }
    return 1;
}

int CConfConfig::WriteDocShareParam(const DocShareParam& param) {
    return StoreRecord(m_docShareParam, param, [this] { SaveDocShareParam(); });
}

int CConfConfig::ReadDocShareParam(DocShareParam& param) { return CopyRecord(m_docShareParam, param); }

int CConfConfig::WriteHotKeyDefParam(const HotKeyDef& param) {
    return StoreRecord(m_hotKeyDef, param, [this] { SaveHotKeyDefParam(); });
}

int CConfConfig::ReadHotKeyDefParam(HotKeyDef& param) { return CopyRecord(m_hotKeyDef, param); }

// A null or unknown name returns 0 and leaves value as it was, so a caller can put a default in it
// beforehand.
int CConfConfig::ReadAppCustomParam(const char* name, std::string& value) {
    if (name == nullptr) return 0;
    const auto it = m_clientConfig.AppCustomParam.find(name);
    if (it == m_clientConfig.AppCustomParam.end()) return 0;
    value = it->second;
    return 1;
}

int CConfConfig::ReadRegParam(RegParam& param) { return CopyRecord(m_regParam, param); }

int CConfConfig::WriteRegParam(const RegParam& param) {
    return StoreRecord(m_regParam, param, [this] { SaveRegParam(); });
}

int CConfConfig::SaveRegParam() { return 1; }

int CConfConfig::ReadAddMeetingParam(AddMeetingParam& param) { return CopyRecord(m_addMeetingParam, param); }

int CConfConfig::WriteAddMeetingParam(const AddMeetingParam& param) {
    return StoreRecord(m_addMeetingParam, param, [this] { SaveAddMeetingParam(); });
}

int CConfConfig::SaveAddMeetingParam() { return 1; }

int CConfConfig::ReadUIConfig(UIConfig& config) { return CopyRecord(m_uiConfig, config); }

int CConfConfig::WriteUIConfig(const UIConfig& config) {
    return StoreRecord(m_uiConfig, config, [this] { SaveUIConfig(); });
}

int CConfConfig::ReadThirdLgoin(const char16_t* name, OldThirdLoginConfig& config) {
    return FindThird(m_thirdLogins, name, config);
}

int CConfConfig::ReadThirdContacts(const char16_t* name, OldThirdContactsConfig& config) {
    return FindThird(m_thirdContacts, name, config);
}

int CConfConfig::ReadThirdCalendar(const char* name, OldThirdCalendarConfig& config) {
    return FindThird(m_thirdCalendars, name, config);
}

int CConfConfig::ReadOmsUrl(OldOmsUrlConfig& config) { return CopyRecord(m_omsUrl, config); }

// Compares whole texts, case included, so entries that differ only in case count as different in
// the histories.
int CConfConfig::FindString(const std::vector<std::u16string>& list, const std::u16string& text) {
    return std::find(list.begin(), list.end(), text) != list.end() ? 1 : 0;
}

// An empty function brings back the built-in lookup, because ResolveHost tests for one before
// calling it.
void CConfConfig::SetHostResolver(HostResolver resolver) { m_resolver = std::move(resolver); }

// An empty function brings back the reading of /proc.
void CConfConfig::SetProcessLister(ProcessLister lister) { m_processLister = std::move(lister); }

// Has an effect only on files read afterwards, so set it before LoadConfig. An empty text goes
// back to the module's folder.
void CConfConfig::SetDataFileFolder(const std::u16string& folder) { m_dataFolder = folder; }

// Keeps its own copy, so the caller's key may go away after the call. Null removes the key, and
// the data files are then read without one. Set it before LoadConfig, which is when the files are
// read.
void CConfConfig::SetDataFileKey(const GRAINLIB::FileCipherKey* key) {
    m_dataFileKey = key != nullptr ? std::make_shared<const GRAINLIB::FileCipherKey>(*key) : nullptr;
}

// Only the pointer is kept and the destructor does not release it, so the store must outlive its
// use here. Set it before LoadConfig, which gives the store its password key and product names.
void CConfConfig::SetSettingsStore(CSettingsPersist* store) { m_store = store; }
