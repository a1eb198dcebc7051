// CHttpDownloader: one plain HTTP/1.0 GET into a file on its own thread. The
// file is written beside the target as "<target>.part" and renamed over the
// target only when exactly the announced length arrived, so a broken
// download never replaces an earlier file. Progress (wParam 1, lParam
// percent), success (2) and failure (3) are posted to a window.
//
// Threads: Start, Stop and StopNoWait on the owner's thread; the download on
// the worker, which touches only its own members and posts its results.
#pragma once

#include <atomic>
#include <string>

#include "base/wthread.h"
#include "platform/threadmsg.h"
#include "platform/wintypes.h"

class CHttpDownloader : public GRAINLIB::WThread {
public:
    static constexpr DWORD kMaxChars = 260;
    static constexpr DWORD kBlockSize = 16000;
    static constexpr DWORD kConnectTimeoutMs = 5000;
    static constexpr DWORD kReceiveTimeoutMs = 30000;
    static constexpr WPARAM kProgress = 1;
    static constexpr WPARAM kFinished = 2;
    static constexpr WPARAM kFailed = 3;

    CHttpDownloader() = default;
    ~CHttpDownloader() override;

    // url: "http://host[:port]/path"; hwnd: an IGrainMessageWindow*. 0 for
    // null or unusable arguments; otherwise whether the thread started.
    int Start(const char16_t* url, const char16_t* dstFile, HWND hwnd, UINT msg);
    // The object path is cut at its first ';'.
    int Start(const char16_t* host, DWORD port, const char16_t* object, const char16_t* dstFile, HWND hwnd, UINT msg);
    // Stops the download and waits for the thread.
    void Stop();
    // The same, waiting at most 1000 ms for the download to notice.
    void StopNoWait();
    const std::u16string& GetDstFilePath() const { return m_dstFile; }

    unsigned ThreadProcEx() override;

    // Splits an address into host, port and object path; false when it is not
    // a usable plain-HTTP address.
    static bool SplitUrl(const std::u16string& url, std::u16string& host, DWORD& port, std::u16string& object);

private:
    int DownloadByAddr();
    void Post(WPARAM type, LPARAM value);
    void Clear();
    bool Stopping() const { return m_stop.IsSet(); }

    platform::Event m_stop{true, false};
    HWND m_hwnd = nullptr;
    UINT m_msg = 0;
    std::u16string m_host;
    DWORD m_port = 80;
    std::u16string m_object;
    std::u16string m_dstFile;
    std::atomic<bool> m_done{true};
};
