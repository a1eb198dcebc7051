#include "upgrade/updatewdt.h"

updateWdt::updateWdt(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("updateWdt")); }

updateWdt::~updateWdt() = default;
