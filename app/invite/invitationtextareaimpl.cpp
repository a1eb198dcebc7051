#include "invite/invitationtextareaimpl.h"

InvitationTextAreaImpl::InvitationTextAreaImpl(QObject* parent) : QObject(parent) {}

InvitationTextAreaImpl::~InvitationTextAreaImpl() = default;
