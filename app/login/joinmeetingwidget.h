// JoinMeetingWidget: the join page: an eight-digit meeting number and a
// display name, checked while typed; Join emits sig_meeting_joinRequest.
//
// Thread: the UI thread.
#pragma once

#include "login/iwelcomewidget.h"
#include "shell/ilanguagechangelistener.h"
#include "shell/meetingrecords.h"

class CClickLabel;
class QLineEdit;
class QPushButton;
class RegExpValidatorWithTips;

class JoinMeetingWidget : public IWelcomeWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    static constexpr int kMaxNameBytes = 62;
    static const char* const kNumberPattern;
    static const char* const kNamePattern;

    explicit JoinMeetingWidget(QWidget* parent = nullptr);
    ~JoinMeetingWidget() override;

    // Puts both texts into the fields and clicks Join, which stays disabled
    // unless both are valid.
    void fillAndJoin(const QString& number, const QString& name);
    void setBackVisible(bool visible);
    bool init() override { return true; }
    void activate() override;
    void defaultAction() override;
    QVector<QAbstractButton*> buttons() override;
    void onLanguageChanged() override;

    QString number() const;
    QString name() const;

    // The longest prefix whose UTF-8 form fits in maxBytes; never splits a
    // surrogate pair.
    static QString cutToUtf8Bytes(const QString& text, int maxBytes);
    // Whether Join may be enabled for these texts.
    static bool canJoin(const QString& number, const QString& name);

public slots:
    void slot_meeting_joinResponse(MeetingResponse response);
    void OnUsernameChanged(QString qstrText);

private:
    void updateJoinButton();
    void updateTips();
    void join();

    QPushButton* m_pJoinBtn;
    QLineEdit* m_pRoomId;
    QLineEdit* m_pUsername;
    CClickLabel* m_pBackLabel;
    RegExpValidatorWithTips* m_pNumberValidator;
    RegExpValidatorWithTips* m_pNameValidator;
};
