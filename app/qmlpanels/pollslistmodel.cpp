/*
 * A list model without rows: rowCount is 0 for any parent, data returns an invalid QVariant.
 */
#include "qmlpanels/pollslistmodel.h"

PollsListModel::PollsListModel(QObject* parent) : QAbstractListModel(parent) {}

PollsListModel::~PollsListModel() = default;

int PollsListModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant PollsListModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
