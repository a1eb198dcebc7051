#include "home/schedulemeetingnotificationmodel.h"

ScheduleMeetingNotificationModel::ScheduleMeetingNotificationModel(QObject* parent) : QAbstractListModel(parent) {}

ScheduleMeetingNotificationModel::~ScheduleMeetingNotificationModel() = default;

int ScheduleMeetingNotificationModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant ScheduleMeetingNotificationModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
