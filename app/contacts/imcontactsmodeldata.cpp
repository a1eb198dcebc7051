#include "contacts/imcontactsmodeldata.h"

ImContactsModelData::ImContactsModelData(QObject* parent) : QObject(parent) {}

ImContactsModelData::~ImContactsModelData() = default;
