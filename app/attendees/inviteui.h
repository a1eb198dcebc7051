// InviteUI: the in-meeting invitation panel - mail through the default mail
// client or the web-mail compose page, the meeting link or a four-line
// summary copied to the clipboard, and typed addresses that the service
// invites by mail; the addresses are kept as the account's earlier invitees.
//
// Thread: the UI thread.
#pragma once

#include <QUrl>
#include <memory>

#include "shell/ilanguagechangelistener.h"
#include "widgets/meetingsubui.h"

class InviteUIPrivate;
class MeetingInviteUserImpl;
class QPushButton;
class QTextEdit;
class VLMeetingee;
class VlTitleBar;

class InviteUI : public MeetingSubUI, public ILanguageChangeListener {
    Q_OBJECT
public:
    static constexpr int kToastMs = 1500;

    explicit InviteUI(QWidget* parent = nullptr);
    ~InviteUI() override;

    void onLanguageChanged() override;

    QString mailSubject() const;
    QString mailBody() const;
    // Subject and body percent-encoded once; a line break becomes %0A.
    QUrl defaultMailUrl() const;
    QUrl webMailUrl() const;
    // The four-line summary the copy button puts on the clipboard.
    QString meetingInfoText() const;

    QPushButton* defaultMailButton() const;
    QPushButton* webMailButton() const;
    QPushButton* sendButton() const;
    QPushButton* copyUrlButton() const;
    QPushButton* copyInfoButton() const;
    VlTitleBar* titleBar() const;
    VLMeetingee* meetingee() const;
    MeetingInviteUserImpl* inviter() const;

public slots:
    void onDefaultEmailBtnClicked();
    void onGMailBtnClicked();
    void onSendBtnClicked();
    void onCopyURLBtnClicked();
    void onCopyInfoBtnCliecked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<InviteUIPrivate> d;
};
