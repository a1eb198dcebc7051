#include "contacts/chatslistmodeldata.h"

ChatsListModelData::ChatsListModelData(QObject* parent) : QObject(parent) {}

ChatsListModelData::~ChatsListModelData() = default;
