// One box of the message-box queue: a frameless dialog on the message-box
// form with the title bar's logo and exit button, an icon, the text and two
// buttons. It answers its callback once, 0 for Yes and 1 for No, then closes
// and deletes itself. UI thread.
#pragma once

#include <QDialog>
#include <memory>

#include "shell/ilanguagechangelistener.h"
#include "widgets/messageboxinfo.h"

class QLabel;
class QPushButton;
class VLLabel;
class VLPushButton;
class VlTitleBar;
struct VLMessageBoxForm;

class MeessageBoxCell : public QDialog, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit MeessageBoxCell(QWidget* parent = nullptr);
    ~MeessageBoxCell() override;

    void setText(const QString& text);
    QString text() const;
    // 0 focuses Yes, 1 No; other values focus nothing and make Enter and
    // Return do nothing.
    void setFocusButton(int button);
    int focusButton() const;
    void setIconType(int type);
    void setOkButtonText(const QString& text);
    void setCancelButtonText(const QString& text);
    // One "OK" button 1.5 times as wide; the exit button also answers.
    void setSingleButton();
    void bindCloseToCancel();
    void setReplyCallback(MessageBoxCallback callback);
    // Whether the box has given its one answer.
    bool answered() const;
    // Answered or closed: it is on its way out and is not shown again.
    bool finished() const;

    int exec() override;
    void onLanguageChanged() override;

    VlTitleBar* titleBar() const;
    VLLabel* iconLabel() const;
    QLabel* textLabel() const;
    VLPushButton* yesButton() const;
    VLPushButton* noButton() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reply(MessageBoxReply answer);
    // Shows m_text, breakable inside a word too wide for the label.
    void showText();
    // The form's width, or wider when the text needs it.
    static void fitButton(QPushButton* button, int formWidth);

    std::unique_ptr<VLMessageBoxForm> m_ui;
    MessageBoxCallback m_callback;
    QString m_text;
    int m_focusButton = 1;
    // The buttons' widths in the form (the one button of an information
    // box is half as wide again).
    int m_yesWidth = 80;
    int m_noWidth = 80;
    bool m_answered = false;
    bool m_closed = false;
};
