#include "home/attendeeslistmodel.h"

AttendeesListModel::AttendeesListModel(QObject* parent) : QAbstractListModel(parent) {}

AttendeesListModel::~AttendeesListModel() = default;

int AttendeesListModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant AttendeesListModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
