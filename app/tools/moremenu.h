// MoreMenu: the menu of the meeting window's More button. Its entries come
// with the tool widgets; the window places and filters it.
//
// Thread: the UI thread.
#pragma once

#include <QMenu>

class MoreMenu : public QMenu {
    Q_OBJECT
public:
    explicit MoreMenu(QWidget* parent = nullptr);
};
