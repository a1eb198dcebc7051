#include "contacts/imcontactsmodel.h"

ImContactsModel::ImContactsModel(QObject* parent) : QAbstractListModel(parent) {}

ImContactsModel::~ImContactsModel() = default;

int ImContactsModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant ImContactsModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
