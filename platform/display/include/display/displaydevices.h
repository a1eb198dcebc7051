// Display devices and monitors, the Linux stand-in for the Win32 calls of the
// same names. The machine's displays come from the Qt screens (each an
// attached device, the first the primary one) unless a test sets a table of
// its own. Attaching or detaching a device only changes this table: nothing
// here reconfigures the real desktop.
//
// Thread: the UI thread (Qt screens); the table itself is locked.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

struct POINT {
    LONG x;
    LONG y;
};

using HMONITOR = void*;

constexpr DWORD DISPLAY_DEVICE_ATTACHED_TO_DESKTOP = 0x00000001;
constexpr DWORD DISPLAY_DEVICE_PRIMARY_DEVICE = 0x00000004;
constexpr DWORD DISPLAY_DEVICE_MIRRORING_DRIVER = 0x00000008;

struct DISPLAY_DEVICEW {
    DWORD cb;
    char16_t DeviceName[32];
    char16_t DeviceString[128];
    DWORD StateFlags;
    char16_t DeviceID[128];
    char16_t DeviceKey[128];
};

// DEVMODEW of a display device, 220 bytes in the native layout.
struct DEVMODEW {
    char16_t dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    POINT dmPosition;
    DWORD dmDisplayOrientation;
    DWORD dmDisplayFixedOutput;
    int16_t dmColor;
    int16_t dmDuplex;
    int16_t dmYResolution;
    int16_t dmTTOption;
    int16_t dmCollate;
    char16_t dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
static_assert(sizeof(DEVMODEW) == 220, "DEVMODEW keeps its native size");

constexpr DWORD DM_POSITION = 0x00000020;
constexpr DWORD CDS_UPDATEREGISTRY = 0x00000001;
constexpr DWORD CDS_NORESET = 0x10000000;
constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr LONG DISP_CHANGE_BADPARAM = -5;
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVIRTUALSCREEN = 78;

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};

// One display device of the stand-in table.
struct DisplayDeviceEntry {
    std::u16string name;  // "\\.\DISPLAY1"
    std::u16string description;
    DWORD stateFlags = 0;   // DISPLAY_DEVICE_*
    RECT rect{0, 0, 0, 0};  // desktop position while attached
    LONG width = 0;         // mode size, used when the device is attached
    LONG height = 0;
};

namespace display {
// Replaces the machine's displays (tests); an empty table goes back to the Qt screens.
void SetDisplayTable(const std::vector<DisplayDeviceEntry>& table);
std::vector<DisplayDeviceEntry> DisplayTable();
// Number of settings changes applied so far (tests check that none was made).
int AppliedChangeCount();
}  // namespace display

// device must be null (the adapters). FALSE past the last index.
BOOL EnumDisplayDevicesW(const char16_t* device, DWORD index, DISPLAY_DEVICEW* out, DWORD flags);
// Only the position (DM_POSITION) is honoured: a position right of or below
// the primary display attaches the device there with its mode size; (0, 0)
// on a non-primary device detaches it. With CDS_NORESET the change waits for
// a call with a null device name, which applies every waiting change.
LONG ChangeDisplaySettingsExW(const char16_t* deviceName, DEVMODEW* mode, HWND hwnd, DWORD flags, void* param);
int GetSystemMetrics(int index);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
// hwnd: a QWindow*.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
