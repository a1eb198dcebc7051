// ShareMenu: the menu behind the floating share toolbar while the local
// participant shares: invite, the three recording entries, polls, split
// screen, a More submenu and end meeting. It records by itself (for the
// account's own host, not while a Bramble device is controlled) and reports
// the other choices by signals.
//
// Thread: the UI thread.
#pragma once

#include <memory>

#include "shell/ilanguagechangelistener.h"
#include "tools/meetingmenu.h"

class IConfDataContainer;
class IMeetingUiHost;
class MeetingFunction;
class MoreMenu;
class QAction;
class ShareMenuPrivate;

class ShareMenu : public MeetingMenu, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit ShareMenu(QWidget* parent = nullptr);
    ShareMenu(const QString& title, QWidget* parent = nullptr);
    ~ShareMenu() override;

    // Where the recorder and the participants are read, and the controller's
    // services the recording start uses; unset, the application's.
    void setDataContainer(IConfDataContainer* container);
    void setMeetingServices(IMeetingUiHost* host, MeetingFunction* checks);

    void onLanguageChanged() override;

    QAction* inviteAction() const;
    QAction* recordAction() const;
    QAction* pauseAction() const;
    QAction* stopAction() const;
    QAction* pollAction() const;
    QAction* extraScreenAction() const;
    QAction* endAction() const;
    MoreMenu* moreMenu() const;

signals:
    void sig_endAction();
    void sig_clickInvite();
    void sig_extralScreenAction();
    void sig_clickPoll();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void init();
    friend class ShareMenuPrivate;
    std::unique_ptr<ShareMenuPrivate> d;
};
