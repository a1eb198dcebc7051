#include "settings/r7zoomimpl.h"

R7ZoomImpl::R7ZoomImpl(QObject* parent) : QObject(parent) {}

R7ZoomImpl::~R7ZoomImpl() = default;
