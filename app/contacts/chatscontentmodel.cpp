#include "contacts/chatscontentmodel.h"

ChatsContentModel::ChatsContentModel(QObject* parent) : QAbstractListModel(parent) {}

ChatsContentModel::~ChatsContentModel() = default;

int ChatsContentModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant ChatsContentModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
