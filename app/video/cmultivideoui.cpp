#include "video/cmultivideoui.h"

CMultiVideoUI::CMultiVideoUI(QWidget* parent) : QWidget(parent) {}
