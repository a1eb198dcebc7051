/*
 * Keeps a table of display devices and answers Win32-style queries and position changes from it,
 * without touching the real desktop. Until a table is set or a change is applied, each query
 * rebuilds it from the current Qt screens; after that the stored table is used as it stands. A
 * change either edits the table at once or waits by device name until a call with a null name
 * applies all that wait. Public calls that read or edit the table hold one lock throughout.
 */
#include "display/displaydevices.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <map>
#include <mutex>

namespace {

// Not recursive: MonitorAt takes it itself, so it must not be called with the lock held.
std::mutex g_lock;
bool g_custom = false;
std::vector<DisplayDeviceEntry> g_table;
// Keyed by name, so waiting entries survive a table rebuild, and a second change to the same
// device replaces the first.
std::map<std::u16string, POINT> g_pending;
int g_applied = 0;

std::u16string DeviceName(size_t index) {
    std::u16string name = u"\\\\.\\DISPLAY";
    for (char c : std::to_string(index + 1)) name += static_cast<char16_t>(c);
    return name;
}

// Caller holds g_lock.
std::vector<DisplayDeviceEntry>& Table() {
    if (g_custom) return g_table;
    // Rebuilding in place invalidates references and iterators to entries from an earlier call.
    // Without a QGuiApplication the table stays empty.
    g_table.clear();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return g_table;
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    for (int i = 0; i < screens.size(); ++i) {
        const QRect g = screens[i]->geometry();
        DisplayDeviceEntry e;
        e.name = DeviceName(static_cast<size_t>(i));
        e.description = screens[i]->name().toStdU16String();
        e.stateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (screens[i] == primary ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
        // Right and bottom are exclusive, as Contains expects: a screen 1920 wide at 0 ends at
        // 1920, whereas QRect::right() would give 1919.
        e.rect = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        e.width = g.width();
        e.height = g.height();
        g_table.push_back(e);
    }
    return g_table;
}

void Copy(const std::u16string& text, char16_t* out, size_t size) {
    // Longer text is cut to leave room for the NUL, so 32 units hold 31 characters. A size of 0
    // would wrap around here.
    const size_t n = std::min(text.size(), size - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
    out[n] = 0;
}

bool IsMonitor(const DisplayDeviceEntry& e) {
    return (e.stateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) && !(e.stateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER);
}

bool Contains(const RECT& r, LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A handle is the table index plus one, which keeps the first device distinct from null. Every
// flag other than MONITOR_DEFAULTTONULL falls back to the primary monitor; no distance is
// measured.
HMONITOR MonitorAt(LONG x, LONG y, DWORD flags) {
    std::lock_guard<std::mutex> lock(g_lock);
    const std::vector<DisplayDeviceEntry>& table = Table();
    for (size_t i = 0; i < table.size(); ++i)
        if (IsMonitor(table[i]) && Contains(table[i].rect, x, y)) return reinterpret_cast<HMONITOR>(i + 1);
    if (flags == MONITOR_DEFAULTTONULL) return nullptr;
    for (size_t i = 0; i < table.size(); ++i)
        if (IsMonitor(table[i]) && (table[i].stateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE))
            return reinterpret_cast<HMONITOR>(i + 1);
    return nullptr;
}

void Apply(DisplayDeviceEntry& e, POINT pos) {
    if (pos.x == 0 && pos.y == 0) {
        if (e.stateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) return;
        // Width and height are kept, so the device can be attached again at its mode size.
        e.stateFlags &= ~DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
        e.rect = RECT{0, 0, 0, 0};
        return;
    }
    e.stateFlags |= DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
    // A 1280 x 1024 device placed at (1920, 0) covers 1920 to 3200 across and 0 to 1024 down.
    e.rect = RECT{pos.x, pos.y, pos.x + e.width, pos.y + e.height};
}

}  // namespace

namespace display {

void SetDisplayTable(const std::vector<DisplayDeviceEntry>& table) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_custom = !table.empty();
    g_table = table;
    g_pending.clear();
    g_applied = 0;
}

std::vector<DisplayDeviceEntry> DisplayTable() {
    std::lock_guard<std::mutex> lock(g_lock);
    return Table();
}

int AppliedChangeCount() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_applied;
}

}  // namespace display

BOOL EnumDisplayDevicesW(const char16_t* device, DWORD index, DISPLAY_DEVICEW* out, DWORD) {
    if (device || !out) return FALSE;
    std::lock_guard<std::mutex> lock(g_lock);
    const std::vector<DisplayDeviceEntry>& table = Table();
    if (index >= table.size()) return FALSE;
    // The caller's cb is saved because the next line clears the whole structure.
    const DWORD cb = out->cb;
    *out = DISPLAY_DEVICEW{};
    out->cb = cb;
    Copy(table[index].name, out->DeviceName, 32);
    Copy(table[index].description, out->DeviceString, 128);
    out->StateFlags = table[index].stateFlags;
    return TRUE;
}

LONG ChangeDisplaySettingsExW(const char16_t* deviceName, DEVMODEW* mode, HWND, DWORD flags, void*) {
    std::lock_guard<std::mutex> lock(g_lock);
    std::vector<DisplayDeviceEntry>& table = Table();
    if (!deviceName) {
        // Apply what waits; the table becomes our own from now on.
        g_custom = true;
        for (auto& change : g_pending)
            for (DisplayDeviceEntry& e : table)
                if (e.name == change.first) Apply(e, change.second);
        // Waiting names that match no device are dropped here too, and the call counts as one
        // applied change even when nothing waited.
        g_pending.clear();
        ++g_applied;
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (!mode || mode->dmSize != sizeof(DEVMODEW) || !(mode->dmFields & DM_POSITION)) return DISP_CHANGE_BADPARAM;
    auto it =
        std::find_if(table.begin(), table.end(), [&](const DisplayDeviceEntry& e) { return e.name == deviceName; });
    if (it == table.end() || (it->stateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER)) return DISP_CHANGE_FAILED;
    if (flags & CDS_NORESET) {
        g_pending[it->name] = mode->dmPosition;
        return DISP_CHANGE_SUCCESSFUL;
    }
    // Set after Table() has loaded the current screens and before the edit; otherwise the next
    // query would rebuild the table and lose the change.
    g_custom = true;
    Apply(*it, mode->dmPosition);
    ++g_applied;
    return DISP_CHANGE_SUCCESSFUL;
}

int GetSystemMetrics(int index) {
    std::lock_guard<std::mutex> lock(g_lock);
    const std::vector<DisplayDeviceEntry>& table = Table();
    LONG left = 0, right = 0;
    bool any = false;
    for (const DisplayDeviceEntry& e : table) {
        if (!IsMonitor(e)) continue;
        if (index == SM_CXSCREEN && (e.stateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE)) return e.rect.right - e.rect.left;
        if (index == SM_CYSCREEN && (e.stateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE)) return e.rect.bottom - e.rect.top;
        // The first monitor sets both edges, so the origin is not counted by itself. Monitors
        // spanning -1280 to 0 and 0 to 1920 give 1920 - (-1280) = 3200.
        left = any ? std::min(left, e.rect.left) : e.rect.left;
        right = any ? std::max(right, e.rect.right) : e.rect.right;
        any = true;
    }
    return index == SM_CXVIRTUALSCREEN ? right - left : 0;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) { return MonitorAt(point.x, point.y, flags); }

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    auto* window = static_cast<QWindow*>(hwnd);
    if (!window) return nullptr;
    const QPoint c = window->geometry().center();
    return MonitorAt(c.x(), c.y(), flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
    if (!monitor || !info) return FALSE;
    std::lock_guard<std::mutex> lock(g_lock);
    const std::vector<DisplayDeviceEntry>& table = Table();
    // Undoes the plus one of MonitorAt. A handle whose device has since been detached, or whose
    // index is past the table, gives FALSE.
    const size_t index = reinterpret_cast<size_t>(monitor) - 1;
    if (index >= table.size() || !IsMonitor(table[index])) return FALSE;
    info->rcMonitor = table[index].rect;
    info->rcWork = table[index].rect;
    info->dwFlags = (table[index].stateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) ? 1 : 0;
    return TRUE;
}
