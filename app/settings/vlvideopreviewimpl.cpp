#include "settings/vlvideopreviewimpl.h"

VlVideoPreviewImpl::VlVideoPreviewImpl(QObject* parent) : QObject(parent) {}

VlVideoPreviewImpl::~VlVideoPreviewImpl() = default;
