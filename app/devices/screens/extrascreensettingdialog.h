// ExtraScreenSettingDialog: the split-screen dialog: for every non-primary
// display a row that switches it on, puts participants' video or the shared
// desktop or whiteboard on it, and identifies it. Every choice takes effect
// at once through the meeting controller; nothing is confirmed, stored or
// sent. The meeting controller asks it which displays are switched on.
//
// Thread: the UI thread.
#pragma once

#include "shell/ilanguagechangelistener.h"
#include "widgets/meetingsubui.h"

class QPushButton;
class R7ScreenSetting;
class VlTitleBar;

class ExtraScreenSettingDialog : public MeetingSubUI, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit ExtraScreenSettingDialog(QWidget* parent = nullptr);
    ~ExtraScreenSettingDialog() override;

    bool isScreenEnabled(int index) const;
    // Switches a display off when it has a switch; nothing else.
    void clearScreenEnabled(int index);
    // What a row's switch does (the controller then lays out again).
    void setScreenEnabled(int index, bool on);
    // Rebuilds the rows (the toolbar calls it before each show).
    void refresh();
    // Closes the chooser, if open, then the dialog.
    void closeWithChooser();

    R7ScreenSetting* page() const { return m_page; }
    VlTitleBar* titleBar() const { return m_title; }

    void onLanguageChanged() override;

protected:
    // Escape only hides the dialog: the layout stays, closed() is not sent.
    void keyPressEvent(QKeyEvent* event) override;

private:
    VlTitleBar* m_title = nullptr;
    R7ScreenSetting* m_page = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
