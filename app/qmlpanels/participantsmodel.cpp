/*
 * A list model without rows: rowCount is 0 for any parent and data returns an invalid QVariant.
 */
#include "qmlpanels/participantsmodel.h"

ParticipantsModel::ParticipantsModel(QObject* parent) : QAbstractListModel(parent) {}

ParticipantsModel::~ParticipantsModel() = default;

int ParticipantsModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant ParticipantsModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
