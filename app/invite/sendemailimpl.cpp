#include "invite/sendemailimpl.h"

SendEmailImpl::SendEmailImpl(QObject* parent) : QObject(parent) {}

SendEmailImpl::~SendEmailImpl() = default;
