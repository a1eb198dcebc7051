/*
 * Fills the test meeting with participants and turns what its message writer sent back into
 * readable text. Frames collect in the fake session until Sent decodes them in sending order and
 * empties the store, so a test sees what was written since its last call.
 */
#include "panelsroom.h"

#include <tinyxml.h>

#include "conference/confmsgframer.h"

namespace {

// "Name=value" for each valued child, "Name{...}" for a group, in order.
std::string Compact(const TiXmlElement& e) {
    // Works recursively: a child without a val attribute is taken as a group, and its own children
    // go inside the braces.
    std::string out;
    for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) {
        if (!out.empty()) out += ' ';
        out += c->Value();
        if (const char* v = c->Attribute("val"))
            out += std::string("=") + v;
        else
            out += "{" + Compact(*c) + "}";
    }
    return out;
}

}  // namespace

void PanelsContainer::AddUser(DWORD id, const std::u16string& name, bool local, const std::u16string& email) {
    RoomUserInfo r;
    r.UserID = id;
    // Access id and user id are the same here, as are name and display name.
    r.AccessID = id;
    r.Name = name;
    r.DisplayName = name;
    r.EMail = email;
    users.AddUser(r);
    if (local) users.SetLocalUserID(id);
}

std::vector<std::string> PanelsContainer::Sent() {
    std::vector<std::string> out;
    CConfMsgFramer framer;
    FakeSessionManager buffers;
    framer.Init(&buffers, 1);
    for (const auto& s : sessions.sent) {
        TiXmlElement cmd("cmd");
        if (!framer.Receive(reinterpret_cast<const char*>(s.frame.data()), static_cast<unsigned>(s.frame.size()),
                            cmd)) {
            // A frame that fails to decode keeps its place in the result, so the commands after it
            // do not shift.
            out.push_back("<undecodable>");
            continue;
        }
        const char* id = cmd.Attribute("id");
        out.push_back(std::string(id ? id : "?") + " " + Compact(cmd));
    }
    sessions.sent.clear();
    return out;
}
