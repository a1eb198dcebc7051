// Header of an IM service reply as the signal hub carries it: the IM client's
// own record, so the hub and the IM service register one type under one name.
#pragma once

#include "im/impkgheader.h"

using ImResponsePkgHeader = Im::ImResponsePkgHeader;
