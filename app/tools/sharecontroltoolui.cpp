#include "tools/sharecontroltoolui.h"

ShareControlToolUi::ShareControlToolUi(QWidget* parent) : QWidget(parent) {}
