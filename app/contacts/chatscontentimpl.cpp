#include "contacts/chatscontentimpl.h"

ChatsContentImpl::ChatsContentImpl(QObject* parent) : QObject(parent) {}

ChatsContentImpl::~ChatsContentImpl() = default;
