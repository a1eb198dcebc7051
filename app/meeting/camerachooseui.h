// CameraChooseUI: the camera popup above the camera arrow. Its rows come with
// the chooser work; the meeting window only opens and closes it.
//
// Thread: the UI thread.
#pragma once

#include "meeting/floatchildui.h"

class CameraChooseUI : public FloatChildUi {
    Q_OBJECT
public:
    explicit CameraChooseUI(QWidget* parent = nullptr);
};
