#include "settings/videosettingimpl.h"

VideoSettingImpl::VideoSettingImpl(QObject* parent) : QObject(parent) {}

VideoSettingImpl::~VideoSettingImpl() = default;
