#include "settings/systemsettingimpl.h"

SystemSettingImpl::SystemSettingImpl(QObject* parent) : QObject(parent) {}

SystemSettingImpl::~SystemSettingImpl() = default;
