#include "settings/recordsettingimpl.h"

RecordSettingImpl::RecordSettingImpl(QObject* parent) : QObject(parent) {}

RecordSettingImpl::~RecordSettingImpl() = default;
