#include "settings/messagesettingimpl.h"

MessageSettingImpl::MessageSettingImpl(QObject* parent) : QObject(parent) {}

MessageSettingImpl::~MessageSettingImpl() = default;
