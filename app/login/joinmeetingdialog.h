// JoinMeetingDialog: the join dialog of a logged-in user.
//
// Thread: the UI thread.
#pragma once

#include "login/welcomebasedlg.h"

class JoinMeetingWidget;

class JoinMeetingDialog : public WelcomeBaseDlg {
    Q_OBJECT
public:
    explicit JoinMeetingDialog(QWidget* parent = nullptr);
    void prepareShow() override { ++m_prepared; }
    int preparedCount() const { return m_prepared; }

private:
    JoinMeetingWidget* m_pJoin;
    int m_prepared = 0;
};
