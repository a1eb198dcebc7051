/*
 * Passes the optional parent to QObject and adds nothing else.
 */
#include "home/phonecallimpl.h"

PhoneCallImpl::PhoneCallImpl(QObject* parent) : QObject(parent) {}

PhoneCallImpl::~PhoneCallImpl() = default;
