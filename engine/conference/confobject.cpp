/*
 * Defines the destructor out of line, with default member cleanup.
 */
#include "conference/confobject.h"

CConfObject::~CConfObject() = default;
