#include "meeting/meetingui.h"

namespace {
MeetingUI* g_share = nullptr;
}

MeetingUI::MeetingUI(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::FramelessWindowHint);
    g_share = this;
}

MeetingUI::~MeetingUI() {
    if (g_share == this) g_share = nullptr;
}

MeetingUI* MeetingUI::share() { return g_share; }
