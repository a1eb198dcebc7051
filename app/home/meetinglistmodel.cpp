#include "home/meetinglistmodel.h"

MeetingListModel::MeetingListModel(QObject* parent) : QAbstractListModel(parent) {}

MeetingListModel::~MeetingListModel() = default;

int MeetingListModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant MeetingListModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
