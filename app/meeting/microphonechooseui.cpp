#include "meeting/microphonechooseui.h"

MicrophoneChooseUI::MicrophoneChooseUI(QWidget* parent) : FloatChildUi(parent) {
    setObjectName(QStringLiteral("MicrophoneChooseUI"));
}
