#include "settings/audiosettingimpl.h"

AudioSettingImpl::AudioSettingImpl(QObject* parent) : QObject(parent) {}

AudioSettingImpl::~AudioSettingImpl() = default;
