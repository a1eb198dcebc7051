// Focuser: brings a top-level window to the user: shown, restored from
// minimised, raised, activated and given the keyboard focus.
//
// Thread: the UI thread.
#pragma once

class QWidget;

class Focuser {
public:
    explicit Focuser(QWidget* widget);
    void show();
    void focus();

private:
    QWidget* m_pWidget;
};
