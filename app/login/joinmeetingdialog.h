// JoinMeetingDialog: the join window of a signed-in user, one join page in
// a welcome base window. It closes when a meeting begins; Escape and the
// exit button close it and bring the main window back.
//
// Thread: the UI thread.
#pragma once

#include "login/welcomebasedlg.h"

class JoinMeetingWidget;

class JoinMeetingDialog : public WelcomeBaseDlg {
    Q_OBJECT
public:
    explicit JoinMeetingDialog(QWidget* parent = nullptr);

    void prepareShow() override;
    void prepareClose() override;
    void defaultAction() override;
    void onLanguageChanged() override;
    JoinMeetingWidget* joinMeetingWidget() const { return m_pJoin; }
    int preparedCount() const { return m_prepared; }

public slots:
    void slot_meeting_begin();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void closeAndReturn();

    JoinMeetingWidget* m_pJoin;
    int m_prepared = 0;
};
