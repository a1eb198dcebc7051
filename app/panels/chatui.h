// ChatUI: the in-meeting chat panel. It shows the chat display, lets the
// user pick the receiver (everyone, a participant or a live user), a font
// and emoticons, and sends through the core's message writer, echoing each
// sent piece into its own display.
//
// To the toolbar it offers little: it is a MeetingSubUI (closed(), first
// show), shown and hidden by the chat button.
//
// Thread: the UI thread.
#pragma once

#include <QColor>
#include <QFont>
#include <functional>

#include "shell/ilanguagechangelistener.h"
#include "widgets/meetingsubui.h"

class CChatDisplayer;
class CChatEmotion;
class IConfDataContainer;
class MeetingController;
class QComboBox;
class QPushButton;
class QTextEdit;
class QWidget;
class VlTitleBar;
class ChatUIPrivate;

class ChatUI : public MeetingSubUI, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit ChatUI(QWidget* parent = nullptr);
    ~ChatUI() override;

    // Connects the controller's signals (the application's controller when
    // none is given), fills the receivers and hooks the input and display.
    void init(MeetingController* manager = nullptr);
    void onLanguageChanged() override;
    // Where participants, room, configuration and writer are read; unset,
    // the application's container. Set before init.
    void setDataContainer(IConfDataContainer* container);

    // The form's parts, for the toolbar, the controller and the tests.
    CChatDisplayer* display() const;
    QTextEdit* input() const;
    QComboBox* receivers() const;
    QPushButton* sendButton() const;
    QPushButton* fontButton() const;
    QPushButton* emotionButton() const;
    VlTitleBar* titleBar() const;
    CChatEmotion* emotionPopup() const;
    QWidget* toolWidget() const;
    // The chosen receiver: dstUserId -1 when none is chosen.
    int dstUserId() const;
    int dstLiveUserId() const;
    QString dstLiveUserName() const;
    QFont chatFont() const;
    void setChatFont(const QFont& font);
    // Tests: run the font dialog without its modal loop (return false to
    // cancel).
    void setFontDialogRunner(std::function<bool(QWidget* dialog, QFont& chosen)> runner);

signals:
    void sendMessage(int srcUserId, int dstUserId, QColor color, QString msg, QFont font);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class ChatUIPrivate;
    ChatUIPrivate* d;
};
