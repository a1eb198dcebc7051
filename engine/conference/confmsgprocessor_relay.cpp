// CConfMsgProcessor: the relay (6700) between participants and its sub-numbers:
// device parameters, camera control, file transfer state, roll calls and votes.
#include <tinyxml.h>

#include "conference/confmsgprocessor.h"
#include "conference/confxml.h"

using namespace confxml;

namespace {

// Appends the relay's "msg" element with its sub-number.
TiXmlElement* AddRelayMsg(TiXmlElement& cmd, int subId) {
    // The sub-number is an attribute of "msg", not a child element, which is how ParseTransData
    // looks it up. The result is null if the element could not be added, and both callers then
    // leave out the fields.
    TiXmlElement* msg = AddGroup(&cmd, "msg");
    if (msg) msg->SetAttribute("id", subId);
    return msg;
}

// A relay (6700) from src to dst, sent on the current session: "SrcUserID",
// "DstUserID", then "msg" with the sub-number, whose fields `fill` adds.
template <class Fill>
HRESULT SendRelay(CConfMsgProcessor& processor, DWORD src, DWORD dst, int subId, Fill fill) {
    // The fill function runs before this method returns, so the callers' lambdas can capture their
    // parameters by reference. If "msg" cannot be added, the relay is still written, but a
    // receiver using ParseTransData drops it for lack of a sub-number.
    TiXmlElement cmd = MakeCmd(6700);
    AddInt(&cmd, "SrcUserID", src);
    AddInt(&cmd, "DstUserID", dst);
    if (TiXmlElement* msg = AddRelayMsg(cmd, subId)) fill(*msg);
    return processor.Write(cmd);
}

// The same addressed to a list of users.
template <class Fill>
HRESULT SendRelayToList(CConfMsgProcessor& processor, DWORD src, const std::list<DWORD>& dstUsers, int subId,
                        Fill fill) {
    // The receivers are listed under "DstUserList" in place of a single "DstUserID".
    // ParseTransData does not read the list and uses the sender's id as the destination. An empty
    // list still produces a relay, with an empty group.
    TiXmlElement cmd = MakeCmd(6700);
    AddInt(&cmd, "SrcUserID", src);
    if (TiXmlElement* list = AddGroup(&cmd, "DstUserList")) {
        for (DWORD user : dstUsers) AddInt(list, "UserID", user);
    }
    if (TiXmlElement* msg = AddRelayMsg(cmd, subId)) fill(*msg);
    return processor.Write(cmd);
}

// A request relay: the sub-number alone.
constexpr auto kNoFields = [](TiXmlElement&) {};

// One 32-bit field of a parameter group: its element, its member and the
// value a reader presets.
template <class Record>
struct WordField {
    // The name is kept as a bare pointer, so it has to be a string that outlives the table, as the
    // literals below do. The member has to be exactly a uint32_t of the record. The preset matters
    // only for reading; writing sends the member's current value.
    const char* name;
    uint32_t Record::*member;
    uint32_t preset;
};

// Writing and reading both use this table, so a new row covers both directions. AudioEngine is the
// one field whose preset is not 0: a message without that element yields 1. The order of the rows
// is the order of the elements sent.
const WordField<AudioParam> kAudioFields[] = {
    {"CapDevId", &AudioParam::AudioCapture, 0},
    {"PlayDevId", &AudioParam::AudioPlayer, 0},
    {"CapInput", &AudioParam::AudioInput, 0},
    {"CapVolume", &AudioParam::CaptureVolume, 0},
    {"PlayVolume", &AudioParam::PlayerVolume, 0},
    {"CapVolumeAutoAdjust", &AudioParam::CapVolumeAutoAdjust, 0},
    {"EncoderID", &AudioParam::AudioEncoder, 0},
    {"AEC", &AudioParam::AEC, 0},
    {"ANS", &AudioParam::ANS, 0},
    {"FEC", &AudioParam::FEC, 0},
    {"AGC", &AudioParam::AGC, 0},
    {"VAD", &AudioParam::VAD, 0},
    {"AutoAdjust", &AudioParam::AutoAdjust, 0},
    {"AudioEngine", &AudioParam::AudioEngine, 1},
};

// The names are the wire format and have to stay exactly as spelt: if "Heigth" were changed on one
// side only, the other side would no longer find the element and would read the height as its
// preset 0. "CapDevId" and "EncoderID" also occur in the audio table, where they fill members of
// AudioParam.
const WordField<VideoParam> kVideoFields[] = {
    {"EncoderID", &VideoParam::VideoEncoder, 0},
    {"EncoderMode", &VideoParam::EncoderMode, 0},
    {"FrameRate", &VideoParam::FrameRate, 0},
    {"VBRQuality", &VideoParam::VBRQuality, 0},
    {"Bitrate", &VideoParam::Bitrate, 0},
    {"KeyFrameInterval", &VideoParam::KeyFrameInterval, 0},
    {"CapDevId", &VideoParam::VideoCapture, 0},
    {"Width", &VideoParam::VideoWidth, 0},
    {"Heigth", &VideoParam::VideoHeight, 0},
    {"VideoInput", &VideoParam::VideoInput, 0},
    {"VideoStandand", &VideoParam::VideoStandand, 0},
    {"AutoAdjust", &VideoParam::AutoAdjust, 0},
    {"Denoise", &VideoParam::Denoise, 0},
    {"VSlip", &VideoParam::VSlip, 0},
    {"ShowSysTime", &VideoParam::ShowSysTime, 0},
    {"ShowUserName", &VideoParam::ShowUserName, 0},
};

// The array is taken by reference so that its length N is deduced, and adding a row to a table
// needs no change here.
template <class Record, size_t N>
void AddWordFields(TiXmlElement* parent, const Record& record, const WordField<Record> (&fields)[N]) {
    for (const WordField<Record>& f : fields) AddInt(parent, f.name, record.*f.member);
}

// Taking the base type here lets a RemoteAudioParam be passed as well. Given directly to
// AddWordFields, it would make Record ambiguous, because the table is made for AudioParam.
// AddVideoParam does the same for RemoteVideoParamItem.
void AddAudioParam(TiXmlElement* parent, const AudioParam& p) { AddWordFields(parent, p, kAudioFields); }

void AddVideoParam(TiXmlElement* parent, const VideoParam& p) { AddWordFields(parent, p, kVideoFields); }

// Writes into whichever element it is given: a "ParamItem" in a 6709 list or "msg" itself in 6710.
// ParseRemoteCameraParam reads the same names, so the two have to change together.
void AddCameraParam(TiXmlElement* parent, const RemoteCameraParam& p) {
    AddWide(parent, "Name", p.Name);
    AddInt(parent, "MediaID", p.MediaID);
    AddInt(parent, "DevIndex", p.DevIndex);
    AddInt(parent, "Type", p.Type);
    AddInt(parent, "Port", p.Port);
    AddInt(parent, "BaudRate", p.BaudRate);
    AddInt(parent, "AddrCode", p.AddrCode);
}

// Writes a vote as nested elements: the general fields, then an "Item" for each question with an
// "Opt" for each answer. With withCounts false the same vote goes out without its figures, as when
// it is started; with true the totals and the count per option are added.
void AddVote(TiXmlElement* msg, const CVoteInfo& vote, bool withCounts) {
    AddInt(msg, "ID", vote.ID);
    AddInt(msg, "Creator", vote.Creator);
    AddWide(msg, "Name", vote.Name);
    AddWide(msg, "Desc", vote.Desc);
    AddInt(msg, "Dura", vote.Duration);
    AddInt(msg, "Remem", vote.RememName);
    if (withCounts) {
        AddInt(msg, "Voted", vote.GetVotedUserCount());
        AddInt(msg, "Giveup", vote.GetGiveupUserCount());
    }
    for (const VoteItem& item : vote.Items) {
        TiXmlElement* itemElement = AddGroup(msg, "Item");
        if (!itemElement) continue;
        AddInt(itemElement, "Type", item.Type);
        AddWide(itemElement, "Cont", item.Content);
        for (const VoteOption& option : item.Options) {
            TiXmlElement* opt = AddGroup(itemElement, "Opt");
            if (!opt) continue;
            AddWide(opt, "Text", option.Text);
            if (withCounts) AddInt(opt, "Count", option.Count);
        }
    }
}

// Every member in the table is assigned, with the preset if its element is missing. Values the
// record held before are not kept, so a message with only some of the fields resets the rest.
template <class Record, size_t N>
void ReadWordFields(const TiXmlElement& parent, Record& record, const WordField<Record> (&fields)[N]) {
    for (const WordField<Record>& f : fields) record.*f.member = DwordOr(&parent, f.name, f.preset);
}

}  // namespace

// Sends the state under a lower-case "state". Names in XML are case-sensitive, so this differs
// from the "State" of the participant messages. ParseTransData reads the element before its rights
// check.
HRESULT CConfMsgProcessor::WriteVNCControlState(DWORD src, DWORD dst, BYTE state) {
    return SendRelay(*this, src, dst, 6701, [&](TiXmlElement& msg) { AddInt(&msg, "state", state); });
}

HRESULT CConfMsgProcessor::WriteControlCamera(DWORD src, DWORD dst, BYTE command, BYTE cameraId) {
    return SendRelay(*this, src, dst, 6702, [&](TiXmlElement& msg) {
        AddInt(&msg, "cmd", command);
        AddInt(&msg, "ID", cameraId);
    });
}

// The video fields are written straight into "msg", with the QoS switch beside them. A receiver
// that finds no "EnableQos" assumes 1, so switching it off depends on sending the 0.
HRESULT CConfMsgProcessor::WriteSetVideoParam(DWORD src, DWORD dst, VideoParam& param, int enableQos) {
    return SendRelay(*this, src, dst, 6705, [&](TiXmlElement& msg) {
        AddVideoParam(&msg, param);
        AddInt(&msg, "EnableQos", enableQos);
    });
}

// The file is identified by "Guid", while the roll calls use "GUID". XML treats these as different
// names, so the spelling has to match the reader for each sub-number.
HRESULT CConfMsgProcessor::WriteTransDataReceiveInfo(DWORD src, DWORD dst, const GUID& fileId, BYTE receiveState) {
    return SendRelay(*this, src, dst, 6706, [&](TiXmlElement& msg) {
        AddGuid(&msg, "Guid", fileId);
        AddInt(&msg, "RecvState", receiveState);
    });
}

HRESULT CConfMsgProcessor::WriteSetVVDev(DWORD src, DWORD dst, int virtualDevice) {
    return SendRelay(*this, src, dst, 6707, [&](TiXmlElement& msg) { AddInt(&msg, "VVDev", virtualDevice); });
}

HRESULT CConfMsgProcessor::WriteCameraParamReq(DWORD src, DWORD dst) {
    return SendRelay(*this, src, dst, 6708, kNoFields);
}

// The reply holds one "ParamItem" for each camera. An empty list is still sent as a reply without
// items, which the receiver reports as an empty list.
HRESULT CConfMsgProcessor::WriteCameraParamRep(DWORD src, DWORD dst, std::list<RemoteCameraParam>& params) {
    return SendRelay(*this, src, dst, 6709, [&](TiXmlElement& msg) {
        for (const RemoteCameraParam& p : params) {
            if (TiXmlElement* item = AddGroup(&msg, "ParamItem")) AddCameraParam(item, p);
        }
    });
}

// Sets a single camera, so the fields are directly in "msg" without the "ParamItem" used by the
// list reply.
HRESULT CConfMsgProcessor::WriteSetCameraParam(DWORD src, DWORD dst, RemoteCameraParam& param) {
    return SendRelay(*this, src, dst, 6710, [&](TiXmlElement& msg) { AddCameraParam(&msg, param); });
}

HRESULT CConfMsgProcessor::WriteAudioParamReq(DWORD src, DWORD dst) {
    return SendRelay(*this, src, dst, 6718, kNoFields);
}

// The device names are repeated elements of one name, without a group around them, at the same
// level as the audio fields. Their order is kept, and the receiver collects them again by name.
HRESULT CConfMsgProcessor::WriteAudioParamRep(DWORD src, DWORD dst, RemoteAudioParam& param) {
    return SendRelay(*this, src, dst, 6719, [&](TiXmlElement& msg) {
        for (const std::u16string& name : param.PlayDevice) AddWide(&msg, "PlayDevice", name);
        for (const std::u16string& name : param.CapDevice) AddWide(&msg, "CapDevice", name);
        AddAudioParam(&msg, param);
    });
}

// The limits and the current index come first, then a "paramitem" for each capture device. That
// name is all lower case, unlike the "ParamItem" of the camera reply.
HRESULT CConfMsgProcessor::WriteVideoParamRep(DWORD src, DWORD dst, RemoteVideoParam& param) {
    return SendRelay(*this, src, dst, 6720, [&](TiXmlElement& msg) {
        AddInt(&msg, "MaxVideoWidth", param.MaxVideoWidth);
        AddInt(&msg, "MaxVideoHeight", param.MaxVideoHeight);
        AddInt(&msg, "MaxQulity", param.MaxQulity);
        AddInt(&msg, "MaxBitRate", param.MaxBitRate);
        AddInt(&msg, "MaxFrameRate", param.MaxFrameRate);
        AddInt(&msg, "IndexCur", param.IndexCur);
        AddInt(&msg, "EnableQos", param.EnableQos);
        for (const RemoteVideoParamItem& item : param.ParamItems) {
            TiXmlElement* group = AddGroup(&msg, "paramitem");
            if (!group) continue;
            AddWide(group, "CapDevice", item.CapDevice);
            // The inputs have a group of their own, which keeps them apart from the video fields
            // added to the same item below. If the group cannot be added, the item goes out
            // without inputs.
            if (TiXmlElement* inputs = AddGroup(group, "VideoInputList")) {
                for (const std::u16string& input : item.VideoInputList) AddWide(inputs, "Input", input);
            }
            AddVideoParam(group, item);
        }
    });
}

// Starts a roll call for the listed users. The Guid ties the start, the stop and the
// acknowledgements together, so the caller has to use the same one for all three.
HRESULT CConfMsgProcessor::WriteStartQuickRollCall(DWORD src, const std::list<DWORD>& dstUsers, const GUID& rollCallId,
                                                   DWORD duration) {
    return SendRelayToList(*this, src, dstUsers, 6721, [&](TiXmlElement& msg) {
        AddGuid(&msg, "GUID", rollCallId);
        AddInt(&msg, "Duration", duration);
    });
}

HRESULT CConfMsgProcessor::WriteStopQuickRollCall(DWORD src, const std::list<DWORD>& dstUsers, const GUID& rollCallId) {
    return SendRelayToList(*this, src, dstUsers, 6722, [&](TiXmlElement& msg) { AddGuid(&msg, "GUID", rollCallId); });
}

// An acknowledgement goes to one user, not to a list, and names the roll call only by its Guid.
HRESULT CConfMsgProcessor::WriteAckQuickRollCall(DWORD src, DWORD dst, const GUID& rollCallId) {
    return SendRelay(*this, src, dst, 6723, [&](TiXmlElement& msg) { AddGuid(&msg, "GUID", rollCallId); });
}

HRESULT CConfMsgProcessor::WriteSetAudioParam(DWORD src, DWORD dst, AudioParam& param) {
    return SendRelay(*this, src, dst, 6735, [&](TiXmlElement& msg) { AddAudioParam(&msg, param); });
}

HRESULT CConfMsgProcessor::WriteVideoParamReq(DWORD src, DWORD dst) {
    return SendRelay(*this, src, dst, 6737, kNoFields);
}

// The destination is 0 and the polled user is named inside the message. The receiving code ignores
// the notice if the user id or the remaining time is 0, so a call with either has no effect there.
HRESULT CConfMsgProcessor::WriteVideoPollPreNotify(DWORD src, DWORD userId, BYTE mediaId, DWORD remainTime) {
    return SendRelay(*this, src, 0, 6738, [&](TiXmlElement& msg) {
        AddInt(&msg, "UserID", userId);
        AddInt(&msg, "MediaID", mediaId);
        AddInt(&msg, "RemainTime", remainTime);
    });
}

// The vote is sent without figures, because nobody has voted yet. WriteBrdVoteResult sends the
// same structure with them.
HRESULT CConfMsgProcessor::WriteStartVote(DWORD src, std::list<DWORD>& dstUsers, const CVoteInfo& vote) {
    return SendRelayToList(*this, src, dstUsers, 6739, [&](TiXmlElement& msg) { AddVote(&msg, vote, false); });
}

// Only the vote's id is sent, with destination 0. Stopping and closing differ solely in the
// sub-number, 6740 and 6741, and reach separate callbacks.
HRESULT CConfMsgProcessor::WriteStopVote(DWORD src, DWORD voteId) {
    return SendRelay(*this, src, 0, 6740, [&](TiXmlElement& msg) { AddInt(&msg, "ID", voteId); });
}

HRESULT CConfMsgProcessor::WriteCloseVote(DWORD src, DWORD voteId) {
    return SendRelay(*this, src, 0, 6741, [&](TiXmlElement& msg) { AddInt(&msg, "ID", voteId); });
}

HRESULT CConfMsgProcessor::WriteBrdVoteResult(DWORD src, std::list<DWORD>& dstUsers, const CVoteInfo& vote) {
    return SendRelayToList(*this, src, dstUsers, 6742, [&](TiXmlElement& msg) { AddVote(&msg, vote, true); });
}

// Returns one user's answers. Each "Ret" names a question and has a "Sel" for each chosen option,
// so choosing options 0 and 3 of item 2 gives one "Ret" with "Item" 2 and two "Sel" elements.
HRESULT CConfMsgProcessor::WriteVoteResult(DWORD src, DWORD dst, DWORD voteId, int giveUp,
                                           const std::list<VoteItemResult>& results) {
    return SendRelay(*this, src, dst, 6743, [&](TiXmlElement& msg) {
        AddInt(&msg, "ID", voteId);
        AddInt(&msg, "Giveup", giveUp);
        // This return leaves only the lambda: the relay is still sent, with the id and the give-up
        // value but no answers.
        if (giveUp != 0) return;
        for (const VoteItemResult& result : results) {
            TiXmlElement* ret = AddGroup(&msg, "Ret");
            if (!ret) continue;
            AddInt(ret, "Item", result.Item);
            for (int sel : result.Sel) AddInt(ret, "Sel", sel);
        }
    });
}

// The fields are looked up directly under the element given, so the same reader serves the reply
// 6719 and the set command 6735.
void CConfMsgProcessor::ParseAudioParam(const TiXmlElement& group, AudioParam& p) {
    ReadWordFields(group, p, kAudioFields);
}

void CConfMsgProcessor::ParseVideoParam(const TiXmlElement& group, VideoParam& p) {
    ReadWordFields(group, p, kVideoFields);
}

// Missing fields become 0, or an empty name, so a partly filled camera record is still accepted.
void CConfMsgProcessor::ParseRemoteCameraParam(const TiXmlElement& group, RemoteCameraParam& p) {
    p.Name = WideOr(&group, "Name", 260);
    p.MediaID = DwordOr(&group, "MediaID", 0);
    p.DevIndex = IntOr(&group, "DevIndex", 0);
    p.Type = IntOr(&group, "Type", 0);
    p.Port = IntOr(&group, "Port", 0);
    p.BaudRate = IntOr(&group, "BaudRate", 0);
    p.AddrCode = IntOr(&group, "AddrCode", 0);
}

void CConfMsgProcessor::ParseTransDataFileStatus(const TiXmlElement& msg, DWORD src, DWORD dst) {
    // The id starts as the null Guid, and the result of GetGuid is not checked. The callback
    // therefore runs even if the message does not identify a file, and a missing state is passed
    // on as -1 put through Byte.
    GUID fileId = GUID_NULL;
    GetGuid(&msg, "Guid", fileId);
    int state = IntOr(&msg, "RecvState", -1);
    m_callback->OnTransDataFileStatus(src, dst, fileId, Byte(state));
}

// The names and the audio fields are at the same level, so the lists are picked out by element
// name and the order of the reads does not matter.
void CConfMsgProcessor::ParseAudioParamRep(const TiXmlElement& msg, DWORD src, DWORD dst) {
    RemoteAudioParam param;
    ReadTextList(msg, "PlayDevice", param.PlayDevice);
    ReadTextList(msg, "CapDevice", param.CapDevice);
    ParseAudioParam(msg, param);
    m_callback->OnAudioParamRep(src, dst, param);
}

// The limits use -1 for a missing value, which keeps it apart from a real 0. The video fields of
// the items get the table's presets instead.
void CConfMsgProcessor::ParseVideoParamRep(const TiXmlElement& msg, DWORD src, DWORD dst) {
    RemoteVideoParam param;
    param.MaxVideoWidth = IntOr(&msg, "MaxVideoWidth", -1);
    param.MaxVideoHeight = IntOr(&msg, "MaxVideoHeight", -1);
    param.MaxQulity = IntOr(&msg, "MaxQulity", -1);
    param.MaxBitRate = IntOr(&msg, "MaxBitRate", -1);
    param.MaxFrameRate = IntOr(&msg, "MaxFrameRate", -1);
    param.IndexCur = IntOr(&msg, "IndexCur", -1);
    param.EnableQos = IntOr(&msg, "EnableQos", -1);
    for (const TiXmlElement* e = Child(&msg, "paramitem"); e; e = Next(e, "paramitem")) {
        RemoteVideoParamItem item;
        // A device without a valid name is skipped, and the loop goes on with the next, unlike the
        // user lists, which end at the first bad record.
        if (!GetWide(e, "CapDevice", 260, item.CapDevice)) continue;
        if (const TiXmlElement* inputs = Child(e, "VideoInputList"))
            ReadTextList(*inputs, "Input", item.VideoInputList);
        ParseVideoParam(*e, item);
        param.ParamItems.push_back(item);
    }
    m_callback->OnVideoParamRep(src, dst, param);
}

// Fills the vote with what it finds and leaves the other members as constructed. It returns true
// in every case, so a vote without items also reaches the callback.
bool CConfMsgProcessor::ParseVote(const TiXmlElement& msg, bool withCounts, CVoteInfo& vote) {
    int value = 0;
    if (GetInt(&msg, "ID", value)) vote.ID = static_cast<DWORD>(value);
    if (GetInt(&msg, "Creator", value)) vote.Creator = static_cast<DWORD>(value);
    // The text is read into a separate string first, so the vote's name and description are
    // assigned only after a successful read.
    std::u16string text;
    if (GetWide(&msg, "Name", 1024, text)) vote.Name = text;
    if (GetWide(&msg, "Desc", 1024, text)) vote.Desc = text;
    if (GetInt(&msg, "Dura", value)) vote.Duration = value;
    if (GetInt(&msg, "Remem", value)) vote.RememName = value;
    if (withCounts) {
        if (GetInt(&msg, "Voted", value)) vote.SetVotedUserCount(static_cast<DWORD>(value));
        if (GetInt(&msg, "Giveup", value)) vote.SetGiveupUserCount(static_cast<DWORD>(value));
    }
    for (const TiXmlElement* e = Child(&msg, "Item"); e; e = Next(e, "Item")) {
        VoteItem item;
        // An item needs both its type and its text; otherwise it is skipped together with its
        // options.
        if (!GetInt(e, "Type", item.Type) || !GetWide(e, "Cont", 1024, item.Content)) continue;
        for (const TiXmlElement* o = Child(e, "Opt"); o; o = Next(o, "Opt")) {
            VoteOption option;
            if (!GetWide(o, "Text", 1024, option.Text)) continue;
            if (withCounts) option.Count = IntOr(o, "Count", 0);
            item.Options.push_back(option);
        }
        // A question without a usable option is dropped. An option without valid text is skipped
        // on its own, so an item with three options of which one has no "Text" is kept with two.
        if (!item.Options.empty()) vote.Items.push_back(item);
    }
    return true;
}

void CConfMsgProcessor::ParseVoteResult(const TiXmlElement& msg, DWORD src) {
    DWORD voteId = DwordOr(&msg, "ID", 0);
    int giveUp = IntOr(&msg, "Giveup", 0);
    std::list<VoteItemResult> results;
    // Answers are read only if the user did not give up. With a "Giveup" other than 0, the
    // callback gets an empty list even if the message contains "Ret" elements.
    if (giveUp == 0) {
        for (const TiXmlElement* e = Child(&msg, "Ret"); e; e = Next(e, "Ret")) {
            VoteItemResult result;
            if (!GetInt(e, "Item", result.Item)) continue;
            for (const TiXmlElement* s = Child(e, "Sel"); s; s = Next(s, "Sel")) {
                int sel = 0;
                // The option number is read from the "val" attribute of "Sel". One that is missing
                // or not a number is skipped, while 0 is a valid choice and is kept.
                if (s->QueryIntAttribute("val", &sel) == TIXML_SUCCESS) result.Sel.push_back(sel);
            }
            // A "Ret" without a valid choice is left out, so the receiver can rely on at least one
            // selection in every result it gets.
            if (!result.Sel.empty()) results.push_back(result);
        }
    }
    m_callback->OnVoteResult(src, voteId, giveUp, results);
}

// Entry point for received relays: reads the two ids and the sub-number, checks the sender's
// rights, then hands the message to the callback for its sub-number. A message that fails one of
// the early checks is dropped without a report.
void CConfMsgProcessor::ParseTransData(const TiXmlElement& cmd) {
    int value = -1;
    if (!GetInt(&cmd, "SrcUserID", value)) return;
    const DWORD src = static_cast<DWORD>(value);
    // The same variable is used again on purpose: it still holds the sender's id if the read finds
    // nothing. With "SrcUserID" 7 and no "DstUserID", both src and dst are 7.
    GetInt(&cmd, "DstUserID", value);  // a relay to a list has none: it counts as the sender
    const DWORD dst = static_cast<DWORD>(value);
    if (src == kNone || dst == kNone) return;
    const TiXmlElement* msg = Child(&cmd, "msg");
    int subId = 0;
    if (!msg || msg->QueryIntAttribute("id", &subId) != TIXML_SUCCESS) return;

    // The one gate for relays that act on this client's devices.
    int controlState = -1;
    if (subId == 6701) GetInt(msg, "state", controlState);
    // The check comes before the switch, so the cases do not repeat it, and a new case that acts
    // on this client has to be covered in MayAct as well. For sub-numbers other than 6701,
    // controlState is still -1 here.
    if (!m_rights.MayAct(src, subId, controlState)) return;

    switch (subId) {
        case 6701:
            // The state was already read for the rights check. The second read distinguishes a
            // missing element from one that really contains -1: the first is ignored, the second
            // is reported.
            if (controlState != -1 || GetInt(msg, "state", controlState))
                m_callback->OnVNCControlState(src, dst, Byte(controlState));
            break;
        // The command is required, but a missing camera id counts as 0.
        case 6702: {
            int command = 0;
            if (!GetInt(msg, "cmd", command)) break;
            m_callback->OnControlCamera(src, dst, Byte(command), Byte(IntOr(msg, "ID", 0)));
            break;
        }
        // A missing field is not left at the device's present value but arrives as its preset, so
        // the sender has to send the full set.
        case 6705: {
            VideoParam param;
            ParseVideoParam(*msg, param);
            m_callback->OnSetVideoParam(src, dst, IntOr(msg, "EnableQos", 1), param);
            break;
        }
        case 6706:
            ParseTransDataFileStatus(*msg, src, dst);
            break;
        case 6707: {
            int device = 0;
            if (GetInt(msg, "VVDev", device)) m_callback->OnSetVVDev(src, dst, device);
            break;
        }
        case 6708:
            m_callback->OnCameraParamReq(src, dst);
            break;
        case 6709: {
            std::list<RemoteCameraParam> params;
            for (const TiXmlElement* e = Child(msg, "ParamItem"); e; e = Next(e, "ParamItem")) {
                RemoteCameraParam param;
                ParseRemoteCameraParam(*e, param);
                params.push_back(param);
            }
            m_callback->OnCameraParamRep(src, dst, params);
            break;
        }
        case 6710: {
            RemoteCameraParam param;
            ParseRemoteCameraParam(*msg, param);
            m_callback->OnSetCameraParam(src, dst, param);
            break;
        }
        case 6718:
            m_callback->OnAudioParamReq(src, dst);
            break;
        case 6719:
            ParseAudioParamRep(*msg, src, dst);
            break;
        case 6720:
            ParseVideoParamRep(*msg, src, dst);
            break;
        // A roll call without a readable Guid is ignored, since it could be neither answered nor
        // stopped. A missing duration counts as 15. The destination is not passed on; only the
        // acknowledgement in 6723 reports it.
        case 6721: {
            GUID id = GUID_NULL;
            if (!GetGuid(msg, "GUID", id)) break;
            m_callback->OnStartQuickRollCall(src, id, DwordOr(msg, "Duration", 15));
            break;
        }
        case 6722: {
            GUID id = GUID_NULL;
            if (GetGuid(msg, "GUID", id)) m_callback->OnStopQuickRollCall(src, id);
            break;
        }
        case 6723: {
            GUID id = GUID_NULL;
            if (GetGuid(msg, "GUID", id)) m_callback->OnAckQuickRollCall(src, dst, id);
            break;
        }
        // As with the video parameters, missing elements take their presets, so the callback gets
        // a completely filled record.
        case 6735: {
            AudioParam param;
            ParseAudioParam(*msg, param);
            m_callback->OnSetAudioParam(src, dst, param);
            break;
        }
        case 6737:
            m_callback->OnVideoParamReq(src, dst);
            break;
        // The three values are all needed. Their defaults, 0 for the user and the time and -1 for
        // the channel, double as the mark for a missing value, so channel 0 is accepted but user 0
        // is not.
        case 6738: {
            DWORD user = DwordOr(msg, "UserID", 0);
            int media = IntOr(msg, "MediaID", -1);
            DWORD remain = DwordOr(msg, "RemainTime", 0);
            if (user != 0 && remain != 0 && media != -1)
                m_callback->OnVideoPollPreNotify(src, user, Byte(media), remain);
            break;
        }
        // Read without counts: figures found in a starting vote are ignored. The result broadcast
        // in 6742 goes through the same parser with counts on.
        case 6739: {
            CVoteInfo vote;
            if (ParseVote(*msg, false, vote)) m_callback->OnStartVote(src, vote);
            break;
        }
        // The id is required here and in 6741, so that an incomplete message does not stop or
        // close vote 0 by default.
        case 6740: {
            int id = 0;
            if (GetInt(msg, "ID", id)) m_callback->OnStopVote(src, static_cast<DWORD>(id));
            break;
        }
        case 6741: {
            int id = 0;
            if (GetInt(msg, "ID", id)) m_callback->OnCloseVote(src, static_cast<DWORD>(id));
            break;
        }
        case 6742: {
            CVoteInfo vote;
            if (ParseVote(*msg, true, vote)) m_callback->OnBrdVoteResult(src, vote);
            break;
        }
        case 6743:
            ParseVoteResult(*msg, src);
            break;
        // An unknown sub-number is ignored without a report, so relays with numbers this client
        // does not handle do no more than pass through the checks above.
        default:
            break;
    }
}
