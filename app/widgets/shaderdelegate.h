// The overlay of TitleBar: the drag outline of VlShaderDelegate drawn as an
// 8-pixel black frame, so that the landing place shows on any background.
//
// Thread: the UI thread.
#pragma once

#include "widgets/vlshaderdelegate.h"

class ShaderDelegate : public VlShaderDelegate {
    Q_OBJECT
public:
    explicit ShaderDelegate(QWidget* parent = nullptr);
};
