// VlParticipantsWinMgr: manager of the participants panel window
// (VlParticipantsWin, context property "O_vlParticipantsWinMgr"). Nothing in
// the program opens the panel yet.
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlParticipantsWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlParticipantsWinMgr* createInstance();
    static VlParticipantsWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlParticipantsWinMgr() override;

    void onHidden() override {}
    void createWindow() override;

    // A fresh offset of 1 to 30 pixels for placing the window (QmlPanelsEnv's
    // random source, which tests replace).
    Q_INVOKABLE int randomOffset() const;

private:
    explicit VlParticipantsWinMgr(QObject* parent = nullptr);
};
