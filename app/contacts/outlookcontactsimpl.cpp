#include "contacts/outlookcontactsimpl.h"

OutlookContactsImpl::OutlookContactsImpl(QObject* parent) : QObject(parent) {}

OutlookContactsImpl::~OutlookContactsImpl() = default;
