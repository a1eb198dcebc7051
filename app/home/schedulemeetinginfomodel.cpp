#include "home/schedulemeetinginfomodel.h"

ScheduleMeetingInfoModel::ScheduleMeetingInfoModel(QObject* parent) : QAbstractListModel(parent) {}

ScheduleMeetingInfoModel::~ScheduleMeetingInfoModel() = default;

int ScheduleMeetingInfoModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant ScheduleMeetingInfoModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
