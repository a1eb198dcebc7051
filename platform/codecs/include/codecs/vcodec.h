// The codec plug-in interface: the two exports of a codec plug-in, the table
// of slot functions it hands out per codec and the records that cross it.
//
// The host is our own stand-in (platform/medley), so the records take the
// native x86-64 layout and WINAPI is empty. The 32-bit Windows layout that a
// Windows host expects is noted beside each record: pointers and handles are
// 4 bytes there, so VCodecTable is 56 bytes and VCodecFrame 20 bytes (data 0,
// dataLength 4, output 8, outputLength 12, keyFrame 16); VCodecInfo and
// VEncParams are the same in both layouts.
//
// Threads: the plug-ins take no locks; one handle is driven from one thread
// at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

#ifndef WINAPI
#define WINAPI
#endif

// What a codec is (slot 0). 156 bytes in both layouts.
struct VCodecInfo {
    int32_t kind;
    int32_t codecId;   // 2 WMV9, 3 H.264, 5 MPEG-4, 9 HEVC
    int32_t provider;  // 1 Windows Media DMO, 2 outside MPEG-4 library, 3 Intel Media SDK
    int32_t hardware;
    int32_t render;
    int32_t canEncode;
    int32_t canDecode;
    char16_t name[64];  // UTF-16LE, zero-terminated
};
static_assert(sizeof(VCodecInfo) == 156, "VCodecInfo is 156 bytes");
static_assert(offsetof(VCodecInfo, kind) == 0 && offsetof(VCodecInfo, codecId) == 4 &&
                  offsetof(VCodecInfo, provider) == 8 && offsetof(VCodecInfo, hardware) == 12 &&
                  offsetof(VCodecInfo, render) == 16 && offsetof(VCodecInfo, canEncode) == 20 &&
                  offsetof(VCodecInfo, canDecode) == 24 && offsetof(VCodecInfo, name) == 28,
              "VCodecInfo keeps its offsets");

constexpr int32_t kVCodecIdWmv9 = 2;
constexpr int32_t kVCodecIdH264 = 3;
constexpr int32_t kVCodecIdMpeg4 = 5;
constexpr int32_t kVCodecIdHevc = 9;

// Encoder parameters. 36 bytes in both layouts.
struct VEncParams {
    int32_t reserved0;
    int32_t rateControl;  // 0 constant quality, 1 constant bitrate, 2 quality adapted to the bitrate
    int32_t frameRate;
    int32_t quality;  // 0 to 100
    int32_t crispness;
    int32_t bitrate;  // bit/s
    int32_t keyFrameInterval;
    int32_t reserved28;
    int32_t reserved32;
};
static_assert(sizeof(VEncParams) == 36, "VEncParams is 36 bytes");
static_assert(offsetof(VEncParams, rateControl) == 4 && offsetof(VEncParams, frameRate) == 8 &&
                  offsetof(VEncParams, quality) == 12 && offsetof(VEncParams, crispness) == 16 &&
                  offsetof(VEncParams, bitrate) == 20 && offsetof(VEncParams, keyFrameInterval) == 24,
              "VEncParams keeps its offsets");

constexpr int32_t kRateControlQuality = 0;
constexpr int32_t kRateControlBitrate = 1;
constexpr int32_t kRateControlAdaptive = 2;

// One picture or compressed frame. Native: 32 bytes (32-bit Windows: 20).
struct VCodecFrame {
    uint8_t* data;
    int32_t dataLength;
    uint8_t* output;
    int32_t outputLength;  // encode: bytes written; decode: the capacity in, bytes written out
    bool keyFrame;
};
static_assert(sizeof(VCodecFrame) == 32, "VCodecFrame is 32 bytes natively");
static_assert(offsetof(VCodecFrame, data) == 0 && offsetof(VCodecFrame, dataLength) == 8 &&
                  offsetof(VCodecFrame, output) == 16 && offsetof(VCodecFrame, outputLength) == 24 &&
                  offsetof(VCodecFrame, keyFrame) == 28,
              "VCodecFrame keeps its native offsets");

using VCodecHandle = void*;

using PFN_DllGetInfo = void(WINAPI*)(VCodecInfo* info);
using PFN_DllEncOpen = VCodecHandle(WINAPI*)(VEncParams* params, BITMAPINFOHEADER* format);
using PFN_DllEncode = int32_t(WINAPI*)(VCodecHandle handle, VCodecFrame* frame);
using PFN_DllEncReset = int32_t(WINAPI*)(VCodecHandle handle, int32_t unused, VEncParams* params);
using PFN_DllEncClose = void(WINAPI*)(VCodecHandle handle);
using PFN_DllDecOpen = VCodecHandle(WINAPI*)(HWND window, BITMAPINFOHEADER* format);
using PFN_DllDecode = int32_t(WINAPI*)(VCodecHandle handle, VCodecFrame* frame, int32_t unused);
using PFN_DllDecClose = void(WINAPI*)(VCodecHandle handle);
using PFN_DllDecEnableRender = void(WINAPI*)(VCodecHandle handle, int32_t enable);
using PFN_DllDecSetRenderMode = void(WINAPI*)(VCodecHandle handle, int32_t mode);
using PFN_DllDecReserved = void(WINAPI*)(VCodecHandle handle, int32_t value);
using PFN_DllDecSetDestRect = void(WINAPI*)(VCodecHandle handle, RECT* rect);

// The 14 slots of one codec. Native: 112 bytes (32-bit Windows: 56).
struct VCodecTable {
    PFN_DllGetInfo _DllGetInfo;
    PFN_DllEncOpen _DllEncOpen;
    PFN_DllEncode _DllEncode;
    PFN_DllEncReset _DllEncReset;
    PFN_DllEncClose _DllEncClose;
    PFN_DllDecOpen _DllDecOpen;
    PFN_DllDecode _DllDecode;
    PFN_DllDecClose _DllDecClose;
    PFN_DllDecEnableRender _DllDecEnableRender;
    PFN_DllDecSetRenderMode _DllDecSetRenderMode;
    PFN_DllDecReserved _DllDecReserved;
    PFN_DllDecSetDestRect _DllDecSetDestRect;
    void* reserved12;
    void* reserved13;
};
static_assert(sizeof(VCodecTable) == 14 * sizeof(void*), "VCodecTable is 14 pointers");
static_assert(offsetof(VCodecTable, _DllDecSetDestRect) == 11 * sizeof(void*), "VCodecTable keeps its slot order");

// The two exports of every codec plug-in.
using PFN_KvVCodecGetCountEx = int32_t(WINAPI*)(int32_t* count);
using PFN_KvVCodecGetInfoEx = int32_t(WINAPI*)(uint32_t index, VCodecTable* table);
constexpr const char* kVCodecGetCountExport = "KvVCodecGetCountEx";
constexpr const char* kVCodecGetInfoExport = "KvVCodecGetInfoEx";

// FourCC codes of the picture formats.
constexpr DWORD MakeFourCC(char a, char b, char c, char d) {
    return static_cast<DWORD>(static_cast<uint8_t>(a)) | (static_cast<DWORD>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<DWORD>(static_cast<uint8_t>(c)) << 16) | (static_cast<DWORD>(static_cast<uint8_t>(d)) << 24);
}
constexpr DWORD kBiRgb = 0;
constexpr DWORD kBiBitfields = 3;
