// VlMainWinMgr: manager of the home window of a logged-in user
// (context property O_vlMainWinMgr). Owns the object behind the window's
// menus, VlMainWinImpl.
//
// Thread: the UI thread.
#pragma once

#include <functional>

#include "shell/vlquickwinmgr.h"

class VlMainWinImpl;

class VlMainWinMgr : public VlQuickWinMgr {
    Q_OBJECT
public:
    static VlMainWinMgr* createInstance();
    static VlMainWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlMainWinMgr() override;

    Q_INVOKABLE VlMainWinImpl* mainWinImpl() const { return m_pImpl; }
    // The user closes the home window: it hides where the notification
    // area's icon can bring it back, and the program quits where the desktop
    // has no notification area.
    Q_INVOKABLE void userClose();
    // Whether a notification area exists (QSystemTrayIcon's answer unless
    // replaced; an empty probe restores it).
    static void setTrayProbe(std::function<bool()> probe);

    void onHidden() override {}
    void createWindow() override;

public slots:
    // Closes every QML window before a logout or quit, then the main window
    // itself (content dropped).
    void userAboutQuickWinClose();

private:
    explicit VlMainWinMgr(QObject* parent = nullptr);
    VlMainWinImpl* m_pImpl;
};
