// EntryInformationBox: the device dialogs' and the meeting entry's boxes shown
// through the application's message-box queue (MessageboxManage), so that
// they wait their turn with every other box and take the tray menu away.
//
// Thread: the UI thread.
#pragma once

#include "entry/entrymessagebox.h"
#include "entry/iinformationbox.h"

class EntryInformationBox : public IInformationBox {
public:
    void showInformation(int id, const QString& title, const QString& text, std::function<void()> reply) override;
    // The presenter EntryMessageBox uses: information and question boxes of
    // the queue; a question's reply is 0 for the first button, 1 otherwise.
    static EntryMessageBox::Presenter presenter();
};
