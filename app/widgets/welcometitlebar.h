// The title bar of the welcome and login windows: 10 pixels between the
// restore and exit buttons. UI thread.
#pragma once

#include "widgets/vltitlebar.h"

class WelcomeTitlebar : public VlTitleBar {
    Q_OBJECT

public:
    explicit WelcomeTitlebar(QWidget* parent = nullptr);

    bool hasExitSpacing() override;
};
