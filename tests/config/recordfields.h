// Every field of each configuration record, for whole-record comparisons.
#pragma once

#include <cstring>
#include <string>
#include <tuple>

#include "config/configrecords.h"

namespace configtest {

// Turns each configuration record into a tuple of its fields, so that tests can compare whole
// records at once. Same picks the Tie overload for the record's type and compares the two tuples.
// Except for NetworkParam, the tuples hold references into the record and must not outlive it. A
// field missing from its Tie is ignored by every comparison, so a field added to a record has to
// be added here too.
inline auto Tie(const SysParam& p) {
    return std::tie(p.Language, p.NotifyP2PSW, p.UpgradeSilentVersion, p.AutoRun, p.ShowDept);
}

// The order of the fields does not affect the result, since both sides of a comparison go through
// the same overload.
inline auto Tie(const LoginParam& p) {
    return std::tie(p.SetServerAddr, p.ServerAddr, p.LastServerAddr, p.UserName, p.LastUserName, p.UserPwd,
                    p.RoomPassword, p.UnRegister, p.SavePwd, p.UserLoginType, p.ServerAddrLink, p.LoginRoomID,
                    p.AutoLogin, p.IsNeedMD5Encode, p.ExtValue, p.ExtText, p.AccountKeyCode, p.AccountDisplayName,
                    p.NickName, p.WebServiceAddr, p.AccountType, p.R7ServiceAddr, p.ImServiceAddr, p.HttpApiRootUrl,
                    p.LocalRootUrl, p.ImUseTls, p.ImCaFile, p.WebServiceRetryCount, p.WebServiceCaFile);
}

inline auto Tie(const NetworkParam& p) {
    // The proxy texts are character arrays, which a tuple of references would compare by address.
    // They are copied into strings instead, and since std::tie cannot bind such temporaries,
    // make_tuple stores values. Each string takes the whole array, so bytes after the terminator
    // count too: two records with equal text but different leftovers are not the same.
    return std::make_tuple(p.SetServerPort, p.ServerPort, p.UseProxy, p.ProxyType,
                           std::string(p.ProxyAddr, sizeof(p.ProxyAddr)), p.ProxyPort,
                           std::string(p.ProxyUserName, sizeof(p.ProxyUserName)),
                           std::string(p.ProxyUserPassword, sizeof(p.ProxyUserPassword)), p.ExtText, p.QOS,
                           p.PreferLoginIP, p.ReusePort, p.MTU);
}

inline auto Tie(const AVParam& p) {
    return std::tie(p.VideoPollTime, p.VideoDispMode, p.OpenScreenDevice, p.VNCShareStopVideoBrd,
                    p.MediaShareStopVideoBrd, p.ShowAllVideoInfo, p.LastAudioCapDevCount, p.LastAudioPlayDevCount,
                    p.PhotoSavePath, p.TestSoundAudioPath, p.DefaultVideoCapIndex);
}

inline auto Tie(const VideoParam& p) {
    return std::tie(p.VideoEncoder, p.EncoderMode, p.FrameRate, p.VBRQuality, p.Bitrate, p.KeyFrameInterval,
                    p.VideoCapture, p.VideoWidth, p.VideoHeight, p.VideoInput, p.VideoStandand, p.AutoAdjust, p.Denoise,
                    p.ShowSysTime, p.ShowUserName, p.VSlip);
}

inline auto Tie(const AudioParam& p) {
    return std::tie(p.AudioCapture, p.AudioPlayer, p.AudioInput, p.CaptureVolume, p.PlayerVolume, p.CapVolumeAutoAdjust,
                    p.AudioEncoder, p.AEC, p.ANS, p.FEC, p.AGC, p.VAD, p.AutoAdjust, p.AudioEngine, p.LastCapDevName,
                    p.LastPlayDevName);
}

inline auto Tie(const CameraParam& p) {
    return std::tie(p.DevIndex, p.CameraType, p.ControlPort, p.BaudRate, p.AddrCode);
}

inline auto Tie(const FileParam& p) { return std::tie(p.DownloadPath, p.FileFixedFolder); }

// The return type is deduced from the body, so each overload has to be defined, not just declared,
// before it is used.
inline auto Tie(const RecordParam& p) {
    return std::tie(p.RecordType, p.RecordQuality, p.RecordProfile, p.RecordRect, p.RecordLeft, p.RecordTop,
                    p.RecordWidth, p.RecordHeight, p.ClipUponWnd, p.RecordAudio, p.RecordVideo, p.RecordChat,
                    p.RecordWB, p.RecordWE, p.RecordVNC, p.MaxFileSize, p.RecordPath);
}

inline auto Tie(const CaptionParam& p) {
    return std::tie(p.ScrollSpeed, p.Color, p.RollCount, p.Duration, p.SubTitles);
}

inline auto Tie(const LocalRecordParam& p) {
    return std::tie(p.Enable, p.RecordAudio, p.RecordVideo, p.RecordPath, p.SaveDays, p.MaxFileSize);
}

// Only references are stored, so even a long play list is not copied for a comparison.
inline auto Tie(const MediaShareParam& p) {
    return std::tie(p.AudioCodec, p.AudioFEC, p.VideoCodec, p.VideoFrameRate, p.VideoBitrate, p.ShareAudio,
                    p.ShareVideo, p.UseRawVideoSize, p.AutoAdjust, p.ShowPlayList, p.PlayList);
}

inline auto Tie(const MsgNotifyParam& p) {
    return std::tie(p.MsgFlashWnd, p.MsgAudioNotify, p.MsgPopupWindow, p.ChatMsgHotShow, p.MsgAudioPath,
                    p.KnockWndNotify, p.KnockAudioNotify, p.KnockAudioPath, p.ShowUserTips, p.SaveChatMsg,
                    p.ChatMsgSavePath);
}

inline auto Tie(const VideoOSDParam& p) {
    return std::tie(p.DateTimePos, p.DateTimeSize, p.DateTimeColor, p.UserNamePos, p.UserNameSize, p.UserNameColor);
}

inline auto Tie(const DocShareParam& p) { return std::tie(p.OutType, p.SaveNotify, p.SaveInServer); }

inline auto Tie(const HotKeyDef& p) {
    return std::tie(p.Enable, p.MicMute, p.SoundMute, p.FullScreen, p.CycleVideoLayout, p.IncVolume, p.DecVolume,
                    p.Speak, p.DataControl, p.Record, p.Quit);
}

inline auto Tie(const UIConfig& p) { return std::tie(p.StartPage, p.ShowAVTestWizard); }

// Both arguments must be the same record type. Each field is compared with its own operator==, and
// a field type without one fails to compile only where Same is used for that record.
template <class T>
bool Same(const T& a, const T& b) {
    // The records do not belong to this namespace, so only overloads declared above this point are
    // found; a Tie for a new record must stand before Same. The comparison ends at the first
    // difference, and the result does not tell which field it was.
    return Tie(a) == Tie(b);
}

}  // namespace configtest
