#include "contacts/addcontactsimpl.h"

AddContactsImpl::AddContactsImpl(QObject* parent) : QObject(parent) {}

AddContactsImpl::~AddContactsImpl() = default;
