#include "settings/systemnavigationmodel.h"

SystemNavigationModel::SystemNavigationModel(QObject* parent) : QAbstractListModel(parent) {}

SystemNavigationModel::~SystemNavigationModel() = default;

int SystemNavigationModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant SystemNavigationModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
