// The view interfaces that the main program's video widgets implement and
// the core drives: a view bound to a window (IBaseView), one participant's
// video channel (IVideoView) and the area of all video (IMultiVideoView).
// Operations in slot order; called on the UI thread.
#pragma once

#include "platform/wintypes.h"

class IBaseView {
public:
    virtual HWND GetWnd() = 0;
    // Binds the view under the parent window; FALSE when it cannot.
    virtual BOOL BaseCreate(HWND parent) = 0;
    virtual void BaseDestroy() = 0;
    virtual void ShowView(BOOL show) = 0;
    virtual void SetViewParam(int value) = 0;

protected:
    ~IBaseView() = default;
};

class IVideoView : public IBaseView {
public:
    virtual int SetRecvParam(int value) = 0;
    virtual DWORD GetUserID() = 0;
    virtual BYTE GetChannelID() = 0;
    virtual void SetUserID(DWORD userId) = 0;
    virtual void SetChannelID(BYTE channelId) = 0;

protected:
    ~IVideoView() = default;
};

class IMultiVideoView {
public:
    virtual HWND GetWnd() = 0;
    virtual int GetViewParam(int which) = 0;
    virtual void SetViewParam(int value) = 0;
    virtual int SetVideoPos(DWORD userId, int pos) = 0;
    virtual void SetVideoMode(int mode) = 0;
    virtual BOOL IsShowAllVideoInfo() = 0;
    virtual void SetShowAllVideoInfo(BOOL show) = 0;
    virtual void SetFullVideo(DWORD userId) = 0;
    virtual void ResetView() = 0;
    virtual void SetVideoRelay(DWORD userId, BYTE channelId) = 0;
    virtual void MoveVideo(DWORD userId, BYTE channelId, int pos) = 0;
    virtual void SetOption1(int value) = 0;
    virtual void SetOption2(int value) = 0;
    virtual void SetOption3(int value) = 0;
    virtual void SetOption4(int value) = 0;

protected:
    ~IMultiVideoView() = default;
};
