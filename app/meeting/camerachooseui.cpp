#include "meeting/camerachooseui.h"

CameraChooseUI::CameraChooseUI(QWidget* parent) : FloatChildUi(parent) {
    setObjectName(QStringLiteral("CameraChooseUI"));
}
