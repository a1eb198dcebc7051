#include "home/inviterlistmodel.h"

InviterListModel::InviterListModel(QObject* parent) : QAbstractListModel(parent) {}

InviterListModel::~InviterListModel() = default;

int InviterListModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant InviterListModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
