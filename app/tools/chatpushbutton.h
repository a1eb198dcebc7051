// ChatPushButton: the toolbar's chat button ("chatBtn", 40 x 40) with the
// unread badge over its top-right corner. While the button's look is 0 (the
// chat panel closed) every chat message counts; a click clears the badge.
// Whether the badge shows the number or a mark follows ChatMsgHotShow.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

class IConfDataContainer;
class VLPushButton;
class ChatMessageUnReadTip;
class ChatPushButtonPrivate;

class ChatPushButton : public QWidget {
    Q_OBJECT
public:
    explicit ChatPushButton(QWidget* parent = nullptr);
    ~ChatPushButton() override;

    VLPushButton* getChatBtn() const;
    ChatMessageUnReadTip* unreadTip() const;
    // Where the badge mode is read; unset, the application's container.
    void setDataContainer(IConfDataContainer* container);
    // The controller whose chat messages count; the application's at
    // construction.
    void setMeetingManager(QObject* manager);

public slots:
    void msgSettingChange();

private slots:
    void countMessage();

private:
    ChatPushButtonPrivate* d;
};
