// VlMeetingInfoMgr: manager of the meeting-information window (context
// property O_MeetingInfoMgr). It owns the MeetingInfoImpl the window shows;
// the in-meeting controller writes name and description changes into it.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class MeetingInfoImpl;

class VlMeetingInfoMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlMeetingInfoMgr* createInstance();
    static VlMeetingInfoMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlMeetingInfoMgr() override;

    Q_INVOKABLE MeetingInfoImpl* getImpl() const { return m_impl; }

    void onHidden() override {}
    void createWindow() override;

private:
    explicit VlMeetingInfoMgr(QObject* parent = nullptr);

    MeetingInfoImpl* m_impl;
};
