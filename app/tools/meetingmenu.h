// MeetingMenu: base of the in-meeting toolbar menus: a QMenu that says when
// it has been hidden (also by a click outside).
//
// Thread: the UI thread.
#pragma once

#include <QMenu>

class MeetingMenu : public QMenu {
    Q_OBJECT
public:
    explicit MeetingMenu(QWidget* parent = nullptr);
    MeetingMenu(const QString& title, QWidget* parent = nullptr);

signals:
    void sig_hide();

protected:
    void hideEvent(QHideEvent* event) override;
};
