/*
 * Turns the callers' arguments into a MessageBoxInfo and hands it to the message-box manager, with
 * a callback that translates the answer into the form each caller expects.
 */
#include "entry/entryinformationbox.h"

#include "widgets/messageboxmanage.h"

void EntryInformationBox::showInformation(int id, const QString& title, const QString& text,
                                          std::function<void()> reply) {
    MessageBoxInfo info;
    info.id = id;
    info.title = title;
    info.text = text;
    // The reply is captured by value because a queued box can be answered after this call has
    // returned. An empty reply is allowed.
    info.callback = [reply](MessageBoxReply) {
        if (reply) reply();
    };
    MessageboxManage::getInstance()->showInformation(info);
}

EntryMessageBox::Presenter EntryInformationBox::presenter() {
    return [](int id, const QString& title, const QString& text, bool question, EntryMessageBox::Reply reply) {
        MessageBoxInfo info;
        info.id = id;
        info.title = title;
        info.text = text;
        info.callback = [reply](MessageBoxReply answer) {
            // Only Yes gives 0; every other answer counts as 1, for information boxes too.
            if (reply) reply(answer == MessageBoxReplyYes ? 0 : 1);
        };
        if (question)
            MessageboxManage::getInstance()->showQuestion(info);
        else
            MessageboxManage::getInstance()->showInformation(info);
    };
}
