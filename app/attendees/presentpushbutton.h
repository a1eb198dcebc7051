// PresentPushButton: the toolbar's attendee button with the count badge.
//
// Thread: the UI thread.
#pragma once

#include <memory>

#include "widgets/pushbuttonwithtips.h"

class PresentPushButtonPrivate;

class PresentPushButton : public PushButtonWithTips {
    Q_OBJECT
public:
    explicit PresentPushButton(QWidget* parent = nullptr);
    ~PresentPushButton() override;

public slots:
    void setCount(int count);

private:
    std::unique_ptr<PresentPushButtonPrivate> d;
};
