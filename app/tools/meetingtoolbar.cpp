#include "tools/meetingtoolbar.h"

#include "widgets/vlpushbutton.h"

MeetingToolbar::MeetingToolbar(QWidget* parent) : QWidget(parent), m_r7Btn(new VLPushButton(this)) {
    m_r7Btn->setObjectName(QStringLiteral("r7Btn"));
}
