#include "home/vlmeetinglistgroupmodel.h"

VlMeetingListGroupModel::VlMeetingListGroupModel(QObject* parent) : QAbstractListModel(parent) {}

VlMeetingListGroupModel::~VlMeetingListGroupModel() = default;

int VlMeetingListGroupModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant VlMeetingListGroupModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
