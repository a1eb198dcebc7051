#include "contacts/chatsopenlistmodel.h"

ChatsOpenListModel::ChatsOpenListModel(QObject* parent) : QAbstractListModel(parent) {}

ChatsOpenListModel::~ChatsOpenListModel() = default;

int ChatsOpenListModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant ChatsOpenListModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
