#include "contacts/chatslistmodel.h"

ChatsListModel::ChatsListModel(QObject* parent) : QAbstractListModel(parent) {}

ChatsListModel::~ChatsListModel() = default;

int ChatsListModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant ChatsListModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
