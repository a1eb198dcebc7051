#include "contacts/contactsdetailimpl.h"

ContactsDetailImpl::ContactsDetailImpl(QObject* parent) : QObject(parent) {}

ContactsDetailImpl::~ContactsDetailImpl() = default;
