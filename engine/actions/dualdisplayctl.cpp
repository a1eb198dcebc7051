/*
 * Switches a second display on or off and reports monitor rectangles. Init fills a static device
 * list and a count of real devices, which SetDualMode uses to find its target, so Init must run
 * first. Init appends, so a repeated Init needs a Release in between. The rectangle queries ask
 * the system directly and do not use the list.
 */
#include "actions/dualdisplayctl.h"

std::vector<DISPLAY_DEVICEW> CDualDisplayCtl::m_lsDisplayDev;
DWORD CDualDisplayCtl::m_dwRealDevCount = 0;

int CDualDisplayCtl::Init() {
    for (DWORD index = 0;; ++index) {
        DISPLAY_DEVICEW device{};
        // The system call requires the structure size to be set; its failure marks the end of the
        // devices.
        device.cb = sizeof device;
        if (!EnumDisplayDevicesW(nullptr, index, &device, 0)) break;
        m_lsDisplayDev.push_back(device);
        // Mirroring drivers are left out of the count but stay in the list, so that a list
        // position equals the system's device number.
        if (!(device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER)) ++m_dwRealDevCount;
    }
    return 1;
}

void CDualDisplayCtl::Release() {
    m_dwRealDevCount = 0;
    m_lsDisplayDev.clear();
}

int CDualDisplayCtl::IsSupportDualMode() { return m_dwRealDevCount > 1 ? 1 : 0; }

int CDualDisplayCtl::SetDualMode(int bDual) {
    if (!IsSupportDualMode()) return 0;
    DWORD number = static_cast<DWORD>(m_lsDisplayDev.size());
    int real = 0;
    for (size_t i = 0; i < m_lsDisplayDev.size(); ++i) {
        if (m_lsDisplayDev[i].StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) continue;
        // Picks the second real device. With real, mirroring, real, index 1 is skipped and number
        // becomes 2.
        if (++real == 2) {
            number = static_cast<DWORD>(i);
            break;
        }
    }
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    if (!EnumDisplayDevicesW(nullptr, number, &device, 0)) return 0;
    if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) return 0;
    const int attached = (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) ? 1 : 0;
    // bDual must be exactly 0 or 1, since it is compared with a 0 or 1 flag here and in the final
    // check.
    if (attached == bDual) return 1;

    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_POSITION;
    // A display being attached goes to the right of the existing desktop: with a virtual screen
    // 1920 wide, it starts at x = 1920.
    mode.dmPosition.x = bDual ? GetSystemMetrics(SM_CXVIRTUALSCREEN) : 0;
    mode.dmPosition.y = 0;
    // This call only stores the setting in the registry; the call with null arguments below
    // applies it.
    if (ChangeDisplaySettingsExW(device.DeviceName, &mode, nullptr, CDS_NORESET | CDS_UPDATEREGISTRY, nullptr) !=
        DISP_CHANGE_SUCCESSFUL)
        return 0;
    if (ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr) != DISP_CHANGE_SUCCESSFUL) return 0;

    // The device is read again so that the result reflects the state actually reached.
    device = DISPLAY_DEVICEW{};
    device.cb = sizeof device;
    if (!EnumDisplayDevicesW(nullptr, number, &device, 0)) return 0;
    return ((device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) ? 1 : 0) == bDual ? 1 : 0;
}

int CDualDisplayCtl::GetDualDisplayRect(RECT* rect) {
    if (!rect) return 0;
    // Probes one pixel beyond the primary screen's right edge, (1921, 1) for a width of 1920. A
    // monitor placed elsewhere is not found, and the result is 0.
    HMONITOR monitor = MonitorFromPoint(POINT{GetSystemMetrics(SM_CXSCREEN) + 1, 1}, MONITOR_DEFAULTTONULL);
    if (!monitor) return 0;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return 0;
    *rect = info.rcMonitor;
    return 1;
}

int CDualDisplayCtl::GetDisplayRect(HWND hwnd, RECT* rect) {
    if (!rect) return 0;
    // A window that touches no monitor gives null, so the method returns 0 and leaves rect
    // untouched.
    HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONULL);
    if (!monitor) return 0;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return 0;
    *rect = info.rcMonitor;
    return 1;
}
