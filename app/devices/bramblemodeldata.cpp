#include "devices/bramblemodeldata.h"

BrambleModelData::BrambleModelData(QObject* parent) : QObject(parent) {}

BrambleModelData::~BrambleModelData() = default;
