// MeetingCallDialog: the small always-on-top invitation dialog in the corner
// of the screen: the inviter's portrait letter and name, the invitation text,
// Refuse and Accept. It cannot be closed from its title bar.
//
// Thread: the UI thread.
#pragma once

#include "shell/ilanguagechangelistener.h"
#include "widgets/vlwidget.h"

class QLabel;
class QPushButton;
class VlTitleBar;

class MeetingCallDialog : public vlWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit MeetingCallDialog(QWidget* parent = nullptr);
    ~MeetingCallDialog() override;

    void setInviter(const QString& name);
    QPushButton* acceptButton() const { return m_ok; }
    QPushButton* refuseButton() const { return m_cancel; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* textLabel() const { return m_text; }
    QLabel* portraitLabel() const { return m_portrait; }
    VlTitleBar* titleBar() const { return m_titleBar; }

    void onLanguageChanged() override;

private:
    QString invitationText() const;

    VlTitleBar* m_titleBar = nullptr;
    QLabel* m_portrait = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_ok = nullptr;
};
