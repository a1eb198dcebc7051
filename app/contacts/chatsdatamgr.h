// ChatsDataMgr: the chat list. The contacts issue loads it.
#pragma once

class ChatsDataMgr {
public:
    static void loadChats();
    static void clearChats();
    static bool isLoaded();
};
