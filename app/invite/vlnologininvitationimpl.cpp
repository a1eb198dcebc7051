#include "invite/vlnologininvitationimpl.h"

VlNoLoginInvitationImpl::VlNoLoginInvitationImpl(QObject* parent) : QObject(parent) {}

VlNoLoginInvitationImpl::~VlNoLoginInvitationImpl() = default;
