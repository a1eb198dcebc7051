/*
 * Constructs and destroys a QObject that adds no state.
 */
#include "home/phonecallcountrymodeldata.h"

PhoneCallCountryModelData::PhoneCallCountryModelData(QObject* parent) : QObject(parent) {}

PhoneCallCountryModelData::~PhoneCallCountryModelData() = default;
