// R7StartMeetingUI: the Bramble device chooser. The meeting entry issue gives
// it its content.
//
// Thread: the UI thread.
#pragma once

#include <QDialog>

class R7StartMeetingUI : public QDialog {
    Q_OBJECT
public:
    explicit R7StartMeetingUI(QWidget* parent = nullptr);
    // Closes without an answer: the program, not the user, closed it.
    void closeSilently();
    bool closedSilently() const { return m_closedSilently; }

private:
    bool m_closedSilently = false;
};
