#include "tools/chosesharingscreenimpl.h"

ChoseSharingScreenImpl::ChoseSharingScreenImpl(QObject* parent) : QObject(parent) {}

ChoseSharingScreenImpl::~ChoseSharingScreenImpl() = default;
