// ChatMessageUnReadTip: the badge on the chat button. Its look (qssState)
// is 0 empty, 1 a mark, 2 the number of unread messages ("99+" from 100);
// the mode says which of 1 and 2 a new message shows.
//
// Thread: the UI thread.
#pragma once

#include "widgets/vllabel.h"

class ChatMessageUnReadTipPrivate;

class ChatMessageUnReadTip : public VLLabel {
    Q_OBJECT
public:
    explicit ChatMessageUnReadTip(QWidget* parent = nullptr);
    ~ChatMessageUnReadTip() override;

    void clearCount();
    void addMessage();
    void showCountMode();
    void showMarkMode();

    int count() const;
    int mode() const;

private:
    ChatMessageUnReadTipPrivate* d;
};
