#include "contacts/googlecontactsimpl.h"

GoogleContactsImpl::GoogleContactsImpl(QObject* parent) : QObject(parent) {}

GoogleContactsImpl::~GoogleContactsImpl() = default;
