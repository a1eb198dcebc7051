#include "contacts/chatscontentmodeldata.h"

ChatsContentModelData::ChatsContentModelData(QObject* parent) : QObject(parent) {}

ChatsContentModelData::~ChatsContentModelData() = default;
