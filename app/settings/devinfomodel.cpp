#include "settings/devinfomodel.h"

DevInfoModel::DevInfoModel(QObject* parent) : QAbstractListModel(parent) {}

DevInfoModel::~DevInfoModel() = default;

int DevInfoModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant DevInfoModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
