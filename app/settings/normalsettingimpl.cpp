#include "settings/normalsettingimpl.h"

NormalSettingImpl::NormalSettingImpl(QObject* parent) : QObject(parent) {}

NormalSettingImpl::~NormalSettingImpl() = default;
