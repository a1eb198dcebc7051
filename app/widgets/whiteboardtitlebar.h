// The title bar of the whiteboard window. UI thread.
#pragma once

#include "widgets/vltitlebar.h"

class WhiteBoardTitlebar : public VlTitleBar {
    Q_OBJECT

public:
    explicit WhiteBoardTitlebar(QWidget* parent = nullptr);
};
