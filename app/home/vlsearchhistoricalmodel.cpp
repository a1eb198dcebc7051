#include "home/vlsearchhistoricalmodel.h"

VlSearchHistoricalModel::VlSearchHistoricalModel(QObject* parent) : QAbstractListModel(parent) {}

VlSearchHistoricalModel::~VlSearchHistoricalModel() = default;

int VlSearchHistoricalModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant VlSearchHistoricalModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
