// The program's base of a video tile: a widget that is also the core's view
// of one participant's video channel.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

#include "conference/videoviews.h"

class IVideoUi : public QWidget, public IVideoView {
public:
    using QWidget::QWidget;
};
