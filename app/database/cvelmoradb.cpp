#include "database/cvelmoradb.h"

namespace {
bool g_open = false;
}

bool CVelmoraDb::open() {
    g_open = true;
    return true;
}

void CVelmoraDb::close() { g_open = false; }

bool CVelmoraDb::isOpen() { return g_open; }
