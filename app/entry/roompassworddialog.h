// RoomPasswordDialog: asks for the password of a room that refused entry
// without one or with a wrong one. It is opened without blocking (open(),
// never exec()); its answer arrives through answered().
//
// Thread: the UI thread.
#pragma once

#include <QDialog>

#include "shell/ilanguagechangelistener.h"

class QLabel;
class QLineEdit;
class QPushButton;

class RoomPasswordDialog : public QDialog, public ILanguageChangeListener {
    Q_OBJECT
public:
    // attempt 1 asks; a later attempt also says the last password was wrong.
    RoomPasswordDialog(int attempt, QWidget* parent = nullptr);
    ~RoomPasswordDialog() override;

    QLineEdit* passwordField() const { return m_pPassword; }
    QPushButton* okButton() const { return m_pOk; }
    QPushButton* cancelButton() const { return m_pCancel; }
    void onLanguageChanged() override;

signals:
    // given: OK with the typed password; not given: cancel, Escape or close.
    void answered(bool given, const QString& password);

private:
    void answer(bool given);

    int m_attempt;
    bool m_answered = false;
    QLabel* m_pWrong;
    QLabel* m_pPrompt;
    QLineEdit* m_pPassword;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
};
