#include "devices/brambledeviceimpl.h"

BrambleDeviceImpl::BrambleDeviceImpl(QObject* parent) : QObject(parent) {}

BrambleDeviceImpl::~BrambleDeviceImpl() = default;
