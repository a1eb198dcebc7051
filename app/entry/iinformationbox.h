// A one-button, non-modal message box as the device dialogs ask for it: the
// application's message-box queue shows it; reply runs once it is answered.
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <functional>

class IInformationBox {
public:
    virtual ~IInformationBox() = default;
    virtual void showInformation(int id, const QString& title, const QString& text, std::function<void()> reply) = 0;
};
