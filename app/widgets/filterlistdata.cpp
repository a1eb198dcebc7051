/*
 * Holds only the out-of-line destructor of the abstract row data.
 */
#include "widgets/filterlistdata.h"

FilterListData::~FilterListData() = default;
