// MoreMenu: the More menu: meeting information, the meeting's documents,
// settings, online support and help. The meeting window keeps one; every
// share menu carries one as its submenu.
//
// Thread: the UI thread.
#pragma once

#include <memory>

#include "shell/ilanguagechangelistener.h"
#include "tools/meetingmenu.h"

class MoreMenuPrivate;
class QAction;

class MoreMenu : public MeetingMenu, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit MoreMenu(QWidget* parent = nullptr);
    MoreMenu(const QString& title, QWidget* parent = nullptr);
    ~MoreMenu() override;

    void onLanguageChanged() override;

    QAction* meetingInfoAction() const;
    QAction* documentsAction() const;
    QAction* settingsAction() const;
    QAction* supportAction() const;
    QAction* helpAction() const;

private:
    void init();
    std::unique_ptr<MoreMenuPrivate> d;
};
