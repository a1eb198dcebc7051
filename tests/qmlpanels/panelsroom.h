// A meeting for the in-meeting panels: a container with the real participant
// manager and message writer (sending into a fake session whose frames are
// decoded back into commands), handed to the panels' environment.
#pragma once

#include <string>
#include <vector>

#include "conference/confmsgprocessor.h"
#include "conference/containerstub.h"
#include "conference/fakesessionmanager.h"
#include "conference/usermanager.h"

class PanelsContainer : public ContainerStub {
public:
    PanelsContainer() {
        writer.Init(&sessions);
        writer.SetSessionID(7);
    }
    IUserManager* GetUserManager() override { return &users; }
    IConfMsgWriter* GetMsgWriter() override { return &writer; }

    // Enters a participant; the first with local set becomes the local user.
    void AddUser(DWORD id, const std::u16string& name, bool local = false, const std::u16string& email = u"");
    // The commands written since the last call: the number, then each
    // element as Name=value, in order ("6529 VoteID=57").
    std::vector<std::string> Sent();

    CUserManager users;
    FakeSessionManager sessions;
    CConfMsgProcessor writer;
};
