#include "home/schedulemeetingtimemodel.h"

ScheduleMeetingTimeModel::ScheduleMeetingTimeModel(QObject* parent) : QAbstractListModel(parent) {}

ScheduleMeetingTimeModel::~ScheduleMeetingTimeModel() = default;

int ScheduleMeetingTimeModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant ScheduleMeetingTimeModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
