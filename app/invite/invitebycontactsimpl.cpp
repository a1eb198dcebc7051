/*
 * Defines the constructor, which just passes on the parent, and the destructor.
 */
#include "invite/invitebycontactsimpl.h"

InviteByContactsImpl::InviteByContactsImpl(QObject* parent) : QObject(parent) {}

InviteByContactsImpl::~InviteByContactsImpl() = default;
