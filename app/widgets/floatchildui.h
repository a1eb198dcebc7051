// FloatChildUi: base of the in-meeting popups (device choosers, recording
// bar, attendee menu). The widget that opens a popup places it and calls
// showPopup; a choice inside the popup closes it with hidePopup.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

class FloatChildUi : public QWidget {
    Q_OBJECT
public:
    explicit FloatChildUi(QWidget* parent = nullptr);

    virtual void showPopup();
    void hidePopup();

signals:
    void signalShow();
    void signalHide();
};
