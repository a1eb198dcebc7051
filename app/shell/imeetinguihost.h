// IMeetingUiHost: what the meeting window asks of the meeting controller.
// The controller implements it (or an adapter over it does); a window without
// a host behaves as if no controller existed: nothing is shared, nothing is
// being created or closed, no camera opens.
//
// Thread: the UI thread.
#pragma once

#include "conference/confrecords.h"
#include "platform/wintypes.h"

class IMeetingUiHost {
public:
    virtual bool isCreatingMeetingUi() const = 0;
    virtual bool isRoomClosed() const = 0;
    virtual bool isCloseRequested() const = 0;
    // 0 none, 1 whiteboard, 2 screen.
    virtual int getShareMode() const = 0;
    // Opens and closes the camera of that index once; true when it opened.
    virtual bool checkCamera(int index) = 0;
    // 2 opens the local video, 0 closes it.
    virtual void switchVideoState(BYTE state) = 0;
    virtual int enabledExtraScreenCount() const = 0;
    virtual void showVideoInFloatingWindow(bool show, bool maximize) = 0;
    virtual void refreshFloatingVideo(bool show, bool maximize) = 0;
    // The controller's own copy of the room's window state.
    virtual RoomWndState wndState() const = 0;
    // The floating share toolbar: whether it exists and is on screen, and
    // the layout of its video area (1 without one).
    virtual bool hasFloatingWindow() const = 0;
    virtual bool isFloatingWindowVisible() const = 0;
    virtual int floatingVideoLayout() const = 0;
    // Whether an ended or changed recording is still to be shown; the
    // window clears it when it shows the saved tip.
    virtual bool isRecordTipPending() const = 0;
    virtual void setRecordTipPending(bool pending) = 0;

protected:
    ~IMeetingUiHost() = default;
};
