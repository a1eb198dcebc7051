/*
 * Passes the parent to QObject, which then owns the object.
 */
#include "qmlpanels/pollslistitemmodeldata.h"

PollsListItemModelData::PollsListItemModelData(QObject* parent) : QObject(parent) {}

PollsListItemModelData::~PollsListItemModelData() = default;
