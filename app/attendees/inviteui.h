// InviteUI: the in-meeting invitation panel - mail through the default mail
// client or the web-mail compose page, and the meeting link or a four-line
// summary copied to the clipboard. Inviting through the product stays hidden
// until the invitations service can send.
//
// Thread: the UI thread.
#pragma once

#include <QUrl>
#include <memory>

#include "meeting/meetingsubui.h"
#include "shell/ilanguagechangelistener.h"

class InviteUIPrivate;
class QPushButton;
class QTextEdit;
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
    // scheme://host[:port] of a web-mail setting; the default for anything
    // else than a plain http(s) address.
    static QString webMailOrigin(const QString& setting);

    QPushButton* defaultMailButton() const;
    QPushButton* webMailButton() const;
    QPushButton* sendButton() const;
    QPushButton* copyUrlButton() const;
    QPushButton* copyInfoButton() const;
    VlTitleBar* titleBar() const;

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
