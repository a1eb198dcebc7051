/*
 * A list model without rows: rowCount is 0 for any parent and data returns an invalid QVariant.
 */
#include "qmlpanels/pollslaunchmodel.h"

PollsLaunchModel::PollsLaunchModel(QObject* parent) : QAbstractListModel(parent) {}

PollsLaunchModel::~PollsLaunchModel() = default;

int PollsLaunchModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant PollsLaunchModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
