/*
 * Tests for a usable hardware session by opening one and closing it at once.
 */
#include "hwprobe.h"

#include <cstdio>

#include "codectrace.h"

namespace hwcodec {

int ProbeHardware(const MfxSessionFactory& factory) {
    std::unique_ptr<IMfxSession> session = factory();
    // A factory that yields no session counts as an error. Positive statuses are warnings and
    // still count as usable.
    const mfxStatus sts = session ? OpenHardwareSession(*session, true) : MFX_ERR_NULL_PTR;
    if (session) session->Close();
    if (sts < MFX_ERR_NONE) {
        CodecTrace("Hardware accelerator is not usable.\n");
        return 0;
    }
    CodecTrace("We'll be able to Intel Hardware Accelerator.\n");
    return 2;
}

int ProbeHardware() { return ProbeHardware(MakeMfxSession); }

}  // namespace hwcodec
