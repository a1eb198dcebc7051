#include "devices/addbrambledeviceimpl.h"

AddBrambleDeviceImpl::AddBrambleDeviceImpl(QObject* parent) : QObject(parent) {}

AddBrambleDeviceImpl::~AddBrambleDeviceImpl() = default;
