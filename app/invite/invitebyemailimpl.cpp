#include "invite/invitebyemailimpl.h"

InviteByEmailImpl::InviteByEmailImpl(QObject* parent) : QObject(parent) {}

InviteByEmailImpl::~InviteByEmailImpl() = default;
