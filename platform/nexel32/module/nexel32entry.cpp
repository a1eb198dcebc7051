// The one export of the host module.
#include "nexel32/host.h"

extern "C" __attribute__((visibility("default"))) HRESULT KvDll(KvDllRecord* record) {
    return nexel32::HostEntry(record);
}
