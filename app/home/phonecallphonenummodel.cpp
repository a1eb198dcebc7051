/*
 * Gives views a list model with a fixed row count of 0 and an empty value for any role.
 */
#include "home/phonecallphonenummodel.h"

PhoneCallPhoneNumModel::PhoneCallPhoneNumModel(QObject* parent) : QAbstractListModel(parent) {}

PhoneCallPhoneNumModel::~PhoneCallPhoneNumModel() = default;

int PhoneCallPhoneNumModel::rowCount(const QModelIndex& /*parent*/) const { return 0; }

QVariant PhoneCallPhoneNumModel::data(const QModelIndex& /*index*/, int /*role*/) const { return {}; }
