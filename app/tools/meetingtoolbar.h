// MeetingToolbar: the in-meeting toolbar. This build keeps only the role
// switch and the Bramble device button that the meeting window uses.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

class VLPushButton;

class MeetingToolbar : public QWidget {
    Q_OBJECT
public:
    explicit MeetingToolbar(QWidget* parent = nullptr);

    // 0 host, 1 presenter, 2 participant, 3 share mode; -1 before any switch.
    void switchTo(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    VLPushButton* getR7Btn() const { return m_r7Btn; }

private:
    VLPushButton* m_r7Btn;
    int m_mode = -1;
};
