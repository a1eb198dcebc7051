/*
 * Passes the parent to QObject, which then owns the object.
 */
#include "qmlpanels/pollstipsimpl.h"

PollsTipsImpl::PollsTipsImpl(QObject* parent) : QObject(parent) {}

PollsTipsImpl::~PollsTipsImpl() = default;
