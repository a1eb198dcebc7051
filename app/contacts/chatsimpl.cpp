#include "contacts/chatsimpl.h"

ChatsImpl::ChatsImpl(QObject* parent) : QObject(parent) {}

ChatsImpl::~ChatsImpl() = default;
