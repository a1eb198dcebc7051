// The program's base of a video area: a widget that is also the core's view
// of all video of one screen.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

#include "conference/videoviews.h"

class CVideoUI;

class IMultiVideoUi : public QWidget, public IMultiVideoView {
public:
    using QWidget::QWidget;
    virtual CVideoUI* findVideoUi(DWORD userId, BYTE channelId) = 0;
};
