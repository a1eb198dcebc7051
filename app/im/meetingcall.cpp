#include "im/meetingcall.h"

meetingCall::meetingCall(QObject* parent) : QObject(parent) {}

meetingCall::~meetingCall() = default;
