#include "devices/bramblemodel.h"

BrambleModel::BrambleModel(QObject* parent) : QAbstractListModel(parent) {}

BrambleModel::~BrambleModel() = default;

int BrambleModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant BrambleModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
