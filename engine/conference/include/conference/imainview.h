// IMainView: the in-meeting main view as the core sees it (implemented by the
// main program). UI thread.
#pragma once

#include "conference/confrecords.h"

class IMainView {
public:
    // The page shown now: 1 screen sharing, 3 web page, 10 whiteboard.
    virtual int GetCurrentPage() = 0;
    virtual void GetWndState(RoomWndState& state) = 0;

protected:
    ~IMainView() = default;
};
