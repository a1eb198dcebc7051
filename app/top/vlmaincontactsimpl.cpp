/*
 * Adds no behaviour to QObject; the constructor only passes the parent on.
 */
#include "top/vlmaincontactsimpl.h"

VlMainContactsImpl::VlMainContactsImpl(QObject* parent) : QObject(parent) {}

VlMainContactsImpl::~VlMainContactsImpl() = default;
