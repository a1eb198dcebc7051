#include "settings/meetingsettingimpl.h"

MeetingSettingImpl::MeetingSettingImpl(QObject* parent) : QObject(parent) {}

MeetingSettingImpl::~MeetingSettingImpl() = default;
