/*
 * Gives CConfRecorderInstance an out-of-line destructor with default member cleanup.
 */
#include "actions/confrecorderinstance.h"

CConfRecorderInstance::~CConfRecorderInstance() = default;
