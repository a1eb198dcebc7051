/*
 * A list model without rows: rowCount is 0 for any parent and data returns an invalid QVariant.
 */
#include "qmlpanels/pollsoptionmodel.h"

PollsOptionModel::PollsOptionModel(QObject* parent) : QAbstractListModel(parent) {}

PollsOptionModel::~PollsOptionModel() = default;

int PollsOptionModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant PollsOptionModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
