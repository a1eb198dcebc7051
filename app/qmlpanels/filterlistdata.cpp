/*
 * Holds only the defaulted destructor of FilterListData, defined out of line.
 */
#include "qmlpanels/filterlistdata.h"

FilterListData::~FilterListData() = default;
