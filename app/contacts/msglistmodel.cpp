/*
 * Reports zero rows and an invalid QVariant for every index, so attached views show nothing.
 */
#include "contacts/msglistmodel.h"

MsgListModel::MsgListModel(QObject* parent) : QAbstractListModel(parent) {}

MsgListModel::~MsgListModel() = default;

int MsgListModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant MsgListModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
