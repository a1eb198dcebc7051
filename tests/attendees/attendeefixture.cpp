/*
 * Seats participants in a test meeting and reads back the commands sent from it. SetUp publishes
 * the fixture's container and signals through AttendeeServices, and TearDown withdraws them before
 * those members are destroyed. Add and Change both work on the room's participant manager, while
 * Sent decodes the captured frames and empties their list, so each call reports only what is new.
 */
#include "attendeefixture.h"

#include <tinyxml.h>

#include "attendees/attendeeservices.h"
#include "conference/confmsgframer.h"

void AttendeeTest::SetUp() {
    AttendeeServices::setContainer(&room);
    AttendeeServices::setMeetingSignals(&meeting);
}

void AttendeeTest::TearDown() {
    AttendeeServices::setContainer(nullptr);
    AttendeeServices::setMeetingSignals(nullptr);
}

RoomUserInfo AttendeeTest::Record(const Person& p) const {
    RoomUserInfo r;
    r.UserID = p.id;
    r.AccessID = p.id;
    r.Name = p.name;
    r.DisplayName = p.name;
    r.Right = p.right;
    r.DataState = p.dataState;
    r.WBMarkState = p.wbMark;
    r.TerminalType = p.terminalType;
    if (!p.noAudio) {
        r.Audio.MediaID = 1;
        r.Audio.State = p.audioState;
        r.Audio.HasAudio = 1;
    }
    if (p.videoState != 0xFF) {
        VideoChannel ch;
        ch.MediaID = 0;
        ch.State = p.videoState;
        r.VideoChannels.GetChannelMap()[0] = ch;
    }
    return r;
}

void AttendeeTest::Add(const Person& p, bool announce) {
    RoomUserInfo r = Record(p);
    room.users.AddUser(r);
    // The signal follows AddUser, so a slot that looks the participant up finds the record already
    // there.
    if (announce) {
        RoomUserInfo copy = r;
        emit meeting.userEnter(copy);
    }
}

void AttendeeTest::Change(DWORD id, const std::function<void(RoomUserInfo&)>& edit) {
    RoomUserInfo r;
    // The edit works on a local copy, which ModifyUser stores. For an unknown id the assertion
    // leaves only this function, and the test itself runs on.
    ASSERT_EQ(1, room.users.GetUser(id, r));
    edit(r);
    room.users.ModifyUser(id, r);
}

namespace {

// "Name=value" for each valued child, "Name{...}" for a group, in order.
std::string Compact(const TiXmlElement& e) {
    std::string out;
    for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) {
        if (!out.empty()) out += ' ';
        out += c->Value();
        // A child without "val" counts as a group even when it has no children, and is then
        // written as "Name{}".
        if (const char* v = c->Attribute("val"))
            out += std::string("=") + v;
        else
            out += "{" + Compact(*c) + "}";
    }
    return out;
}

}  // namespace

std::vector<std::string> AttendeeTest::Sent() {
    std::vector<std::string> out;
    CConfMsgFramer framer;
    FakeSessionManager buffers;
    framer.Init(&buffers, 1);
    for (const auto& s : room.sessions.sent) {
        TiXmlElement cmd("cmd");
        if (!framer.Receive(reinterpret_cast<const char*>(s.frame.data()), static_cast<unsigned>(s.frame.size()),
                            cmd)) {
            // A frame that fails to decode keeps its place, so the number and order of entries
            // still match the frames.
            out.push_back("<undecodable>");
            continue;
        }
        const char* id = cmd.Attribute("id");
        out.push_back(std::string(id ? id : "?") + " " + Compact(cmd));
    }
    room.sessions.sent.clear();
    return out;
}
