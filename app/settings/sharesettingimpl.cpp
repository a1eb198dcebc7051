#include "settings/sharesettingimpl.h"

ShareSettingImpl::ShareSettingImpl(QObject* parent) : QObject(parent) {}

ShareSettingImpl::~ShareSettingImpl() = default;
