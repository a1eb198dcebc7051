/*
 * Gives views a list model that reports no rows under any parent and an empty value for any index.
 */
#include "home/phonecallcountrymodel.h"

PhoneCallCountryModel::PhoneCallCountryModel(QObject* parent) : QAbstractListModel(parent) {}

PhoneCallCountryModel::~PhoneCallCountryModel() = default;

int PhoneCallCountryModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant PhoneCallCountryModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
