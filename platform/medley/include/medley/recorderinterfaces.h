// The outside media-framework components that the meeting recorders drive:
// the screen recorder, the audio mixer ("Audio Group"), the record-file writer
// and the image-capture face of the whiteboard, web-page and screen-sharing
// components. Operations are listed in slot order.
#pragma once

#include <cstdint>
#include <vector>

#include "medley/mediainterfaces.h"
#include "platform/wintypes.h"

// {16FA842A-CE2E-42A5-B581-AC71B4DD65FE}
constexpr CLSID CLSID_ScreenRecorder = {0x16FA842A, 0xCE2E, 0x42A5, {0xB5, 0x81, 0xAC, 0x71, 0xB4, 0xDD, 0x65, 0xFE}};
// {15CCDE4A-9EBA-47EB-BA1B-F4FD5099C928}
constexpr IID IID_IScreenRecorder = {0x15CCDE4A, 0x9EBA, 0x47EB, {0xBA, 0x1B, 0xF4, 0xFD, 0x50, 0x99, 0xC9, 0x28}};
// {A1557819-07D6-4392-A9DB-F3D58A8C0F9A}
constexpr CLSID CLSID_AudioGroup = {0xA1557819, 0x07D6, 0x4392, {0xA9, 0xDB, 0xF3, 0xD5, 0x8A, 0x8C, 0x0F, 0x9A}};
// {20259CFC-C0AB-458E-A7CF-EA7018C9E14B}
constexpr IID IID_IAudioGroup = {0x20259CFC, 0xC0AB, 0x458E, {0xA7, 0xCF, 0xEA, 0x70, 0x18, 0xC9, 0xE1, 0x4B}};
// {561EA257-2FC0-4B6E-84D9-5BB7703F314A}
constexpr CLSID CLSID_RecordFileWriter = {0x561EA257, 0x2FC0, 0x4B6E, {0x84, 0xD9, 0x5B, 0xB7, 0x70, 0x3F, 0x31, 0x4A}};
// {B8675B8B-0797-4C24-985F-5B0EAE7A3743}
constexpr IID IID_IRecordFileWriter = {0xB8675B8B, 0x0797, 0x4C24, {0x98, 0x5F, 0x5B, 0x0E, 0xAE, 0x7A, 0x37, 0x43}};
// {3DB4DF30-4513-416A-A523-8878C82A72F6}
constexpr IID IID_IImageCapture = {0x3DB4DF30, 0x4513, 0x416A, {0xA5, 0x23, 0x88, 0x78, 0xC8, 0x2A, 0x72, 0xF6}};

constexpr DWORD SCREEN_RECORDER_START_BLOCK_SIZE = 68;

// Films the screen (or a region) with sound into one file. The start block is
// SCREEN_RECORDER_START_BLOCK_SIZE bytes of 32-bit little-endian words.
struct IScreenRecorder : public IUnknown {
    virtual HRESULT StartRecord(const BYTE* startBlock, const char16_t* path) = 0;
    virtual HRESULT StopRecord() = 0;
    // pause 1 pauses, 0 resumes.
    virtual HRESULT PauseRecord(BOOL pause) = 0;
    virtual HRESULT WriteAudio(const BYTE* data, DWORD length) = 0;
    virtual DWORD GetRecordSeconds() = 0;

protected:
    ~IScreenRecorder() = default;
};

// Mixes 16-bit PCM inputs.
struct IAudioGroup : public IUnknown {
    virtual HRESULT SetWaveFormat(const WAVEFORMATEX* format) = 0;
    // A non-zero input handle, 0 when none can be added.
    virtual DWORD AddInput(DWORD kind, DWORD flags) = 0;
    virtual HRESULT RemoveInput(DWORD input) = 0;
    virtual HRESULT PushInputData(DWORD input, const BYTE* data, DWORD length) = 0;
    // Fills buffer with the current mix of all inputs (silence where none has data).
    virtual HRESULT ReadMix(BYTE* buffer, DWORD length) = 0;
    // Adds `samples` 16-bit samples of data into buffer, saturating.
    virtual HRESULT AddSamples(BYTE* buffer, const BYTE* data, DWORD samples) = 0;

protected:
    ~IAudioGroup() = default;
};

// Writes a meeting's records into one record file.
struct IRecordFileWriter : public IUnknown {
    virtual HRESULT SetOutputFileName(const char16_t* path) = 0;
    virtual HRESULT SetFileProperty(const BYTE* block, DWORD length) = 0;
    virtual HRESULT SetAttribute(DWORD id, const char16_t* text) = 0;
    virtual HRESULT BeginWriting() = 0;
    virtual HRESULT EndWriting() = 0;
    virtual HRESULT WriteAudio(uint64_t streamTime, DWORD userId, BYTE channel, const BYTE* data, DWORD length) = 0;
    virtual HRESULT WriteVideo(uint64_t streamTime, DWORD userId, BYTE channel, const BYTE* data, DWORD length) = 0;
    virtual HRESULT WriteImage(uint64_t streamTime, const BYTE* data, DWORD length) = 0;
    virtual HRESULT WriteChat(uint64_t streamTime, DWORD srcUserId, DWORD dstUserId, DWORD color,
                              const char16_t* text) = 0;
    virtual HRESULT WriteState(uint64_t streamTime, const BYTE* data, DWORD length) = 0;

protected:
    ~IRecordFileWriter() = default;
};

// A captured picture: top-down 0xAARRGGBB pixels, width x height.
struct WBITMAP {
    LONG width = 0;
    LONG height = 0;
    std::vector<uint32_t> pixels;
};
using HBITMAP = WBITMAP*;

// Offered by components that can show a picture of what they display. The
// caller owns the returned bitmap (null when there is nothing to show).
struct IImageCapture : public IUnknown {
    virtual HBITMAP CaptureImage() = 0;

protected:
    ~IImageCapture() = default;
};

// The record file that the stand-in writer makes: the magic "VLRF", a 32-bit
// version (1), then records of a type byte, a 32-bit payload length and the
// payload, all little-endian.
constexpr BYTE RECORD_FILE_PROPERTY = 1;   // the property block
constexpr BYTE RECORD_FILE_ATTRIBUTE = 2;  // id (4), UTF-16 text
constexpr BYTE RECORD_FILE_AUDIO = 3;      // time (8), user (4), channel (1), data
constexpr BYTE RECORD_FILE_VIDEO = 4;      // time (8), user (4), channel (1), data
constexpr BYTE RECORD_FILE_IMAGE = 5;      // time (8), data
constexpr BYTE RECORD_FILE_CHAT = 6;       // time (8), source (4), destination (4), colour (4), UTF-16 text
constexpr BYTE RECORD_FILE_STATE = 7;      // time (8), data

constexpr char RECORD_FILE_MAGIC[4] = {'V', 'L', 'R', 'F'};
