// CVelmoraDb: the database shipped with the program. The database issue
// opens it; until then open and close only track the state.
//
// Thread: the UI thread.
#pragma once

class CVelmoraDb {
public:
    static bool open();
    static void close();
    static bool isOpen();
};
