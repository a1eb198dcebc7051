// The wave format of PCM audio (WAVEFORMATEX, packed as on Windows), shared by
// the media stand-ins and the sound library.
#pragma once

#include "platform/wintypes.h"

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX keeps its Windows layout");
constexpr WORD WAVE_FORMAT_PCM = 1;
