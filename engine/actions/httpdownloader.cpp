/*
 * Downloads one file over plain HTTP on a worker thread and reports to a window by posted
 * messages. Start checks and copies the parameters, then launches the thread, where ThreadProcEx
 * runs DownloadByAddr and posts the outcome. Socket waits are cut into short slices that watch the
 * stop event, so Stop can end them and join the thread. The body is written to a ".part" file that
 * takes the target's name only when complete. One object handles one download at a time.
 */
#include "actions/httpdownloader.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "nexel32/grainnotify.h"
#include "sdk/tracelog.h"

namespace {

constexpr int kPollStepMs = 100;

std::string Utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

// Characters that would let an address rewrite the request line or headers.
bool IsPlainText(const std::u16string& text) {
    for (char16_t c : text)
        if (c <= 0x20 || c == 0x7F) return false;
    return !text.empty();
}

// Closes the descriptor on each return path of DownloadByAddr. It must not be copied, since both
// copies would close the same descriptor.
class Socket {
public:
    ~Socket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int m_fd = -1;
};

}  // namespace

// Joins the thread before the members it reads are destroyed.
CHttpDownloader::~CHttpDownloader() { Stop(); }

bool CHttpDownloader::SplitUrl(const std::u16string& url, std::u16string& host, DWORD& port, std::u16string& object) {
    std::u16string rest = url;
    const size_t scheme = rest.find(u"://");
    if (scheme != std::u16string::npos) {
        const QString name = QString::fromStdU16String(rest.substr(0, scheme)).toLower();
        if (name != QLatin1String("http")) return false;
        rest = rest.substr(scheme + 3);
    }
    // The path is cut off before the colon search, so a colon inside the path is not taken for a
    // port.
    const size_t slash = rest.find(u'/');
    object = slash == std::u16string::npos ? u"/" : rest.substr(slash);
    host = rest.substr(0, slash);
    port = 80;
    const size_t colon = host.find(u':');
    if (colon != std::u16string::npos) {
        bool ok = false;
        const uint port16 = QString::fromStdU16String(host.substr(colon + 1)).toUInt(&ok, 10);
        // An empty port, as in "host:", fails the conversion and is refused too.
        if (!ok || port16 == 0 || port16 > 65535) return false;
        port = port16;
        host = host.substr(0, colon);
    }
    return IsPlainText(host) && IsPlainText(object) && host.size() < kMaxChars && object.size() < kMaxChars;
}

int CHttpDownloader::Start(const char16_t* url, const char16_t* dstFile, HWND hwnd, UINT msg) {
    if (!url || !dstFile) return 0;
    FRAMEWORKSDK::TraceLog("Start Download http file %s,save to %s.\n", Utf8(url).c_str(), Utf8(dstFile).c_str());
    std::u16string host, object;
    DWORD port = 80;
    if (!SplitUrl(url, host, port, object)) return 0;
    return Start(host.c_str(), port, object.c_str(), dstFile, hwnd, msg);
}

int CHttpDownloader::Start(const char16_t* host, DWORD port, const char16_t* object, const char16_t* dstFile, HWND hwnd,
                           UINT msg) {
    // A second start is refused while the thread runs, because the thread reads the members
    // without a lock.
    if (!host || !object || !dstFile || IsRunning()) return 0;
    std::u16string path(object);
    const size_t semicolon = path.find(u';');
    // Everything from the first semicolon is dropped: "/a.xml;x=1" is requested as "/a.xml".
    if (semicolon != std::u16string::npos) path.resize(semicolon);
    if (path.empty()) path = u"/";
    const std::u16string dst(dstFile);
    if (!IsPlainText(host) || !IsPlainText(path) || port == 0 || port > 65535 || dst.empty() ||
        std::u16string(host).size() >= kMaxChars || path.size() >= kMaxChars || dst.size() >= kMaxChars)
        return 0;
    m_host = host;
    m_port = port;
    m_object = path;
    m_dstFile = dst;
    m_hwnd = hwnd;
    m_msg = msg;
    // Both are reset before the thread starts; doing it afterwards could erase a stop request or
    // the thread's own completion mark.
    m_stop.Reset();
    m_done = false;
    if (!StartThread(true)) {
        // No thread will set this now, and StopNoWait would otherwise wait for it.
        m_done = true;
        return 0;
    }
    return IsRunning() ? 1 : 0;
}

void CHttpDownloader::Clear() {
    m_host.clear();
    m_object.clear();
    m_port = 80;
    m_hwnd = nullptr;
    m_msg = 0;
}

void CHttpDownloader::Stop() {
    // The order matters: the event ends the socket waits, the join follows, and only then may
    // Clear change the strings the thread was reading.
    m_stop.Set();
    StopThread();
    Clear();
}

void CHttpDownloader::StopNoWait() {
    m_stop.Set();
    // Every wait of the download checks the stop event at least every 100 ms,
    // so the thread ends well within this bound; a thread cannot be killed
    // safely here, so it is joined after the bound in any case.
    for (int waited = 0; !m_done && waited < 1000; waited += 10) m_stop.Wait(10);
    StopThread();
    Clear();
}

void CHttpDownloader::Post(WPARAM type, LPARAM value) {
    // Without a window the notification is dropped.
    if (m_hwnd) static_cast<IGrainMessageWindow*>(m_hwnd)->PostMessage(m_msg, type, value);
}

unsigned CHttpDownloader::ThreadProcEx() {
    FRAMEWORKSDK::TraceLog("Enter HttpDownload Thread.\n");
    int result = 0;
    try {
        result = DownloadByAddr();
    } catch (...) {
        FRAMEWORKSDK::TraceLog("occur exception.\n");
        result = 0;
    }
    // A stopped download posts no final message, so the owner must not wait for one after Stop.
    if (!Stopping()) Post(result ? kFinished : kFailed, 0);
    FRAMEWORKSDK::TraceLog("Leave HttpDownload Thread,Result = %d.\n", result);
    m_done = true;
    return 0;
}

int CHttpDownloader::DownloadByAddr() {
    const std::string host = Utf8(m_host);
    const std::string src = Utf8(m_object);
    const std::string portText = std::to_string(m_port);
    addrinfo hints{};
    // Limited to IPv4 to match the AF_INET socket created below; the first address found is the
    // one tried.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), portText.c_str(), &hints, &found) != 0 || !found) {
        FRAMEWORKSDK::TraceLog("InternetConnect failed,SrvAddr = %s,Port = %d,Error = %d.\n", host.c_str(),
                               static_cast<int>(m_port), errno);
        return 0;
    }
    Socket sock;
    sock.m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (sock.m_fd < 0) {
        freeaddrinfo(found);
        FRAMEWORKSDK::TraceLog("InternetOpen failed,Error = %d.\n", errno);
        return 0;
    }
    int rc = ::connect(sock.m_fd, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    // A non-blocking connect normally reports EINPROGRESS; the real outcome is read from SO_ERROR
    // further down.
    if (rc != 0 && errno != EINPROGRESS) {
        FRAMEWORKSDK::TraceLog("InternetConnect failed,SrvAddr = %s,Port = %d,Error = %d.\n", host.c_str(),
                               static_cast<int>(m_port), errno);
        return 0;
    }
    // Waits until the socket is ready for `events`, checking the stop event.
    auto wait = [&](short events, DWORD timeoutMs) {
        // Counts slices, so a limit of 250 ms means three polls of up to 100 ms. Timeout, stop and
        // poll error all return false.
        for (DWORD waited = 0; waited < timeoutMs && !Stopping(); waited += kPollStepMs) {
            pollfd p{sock.m_fd, events, 0};
            const int n = ::poll(&p, 1, kPollStepMs);
            // Also true for an error or hang-up on the socket; the caller learns which from the
            // getsockopt, send or recv that follows.
            if (n > 0) return true;
            if (n < 0 && errno != EINTR) return false;
        }
        return false;
    };
    int soError = 0;
    socklen_t len = sizeof soError;
    // A failed connect makes the socket writable too, so SO_ERROR decides.
    if (!wait(POLLOUT, kConnectTimeoutMs) || getsockopt(sock.m_fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 ||
        soError != 0) {
        FRAMEWORKSDK::TraceLog("InternetConnect failed,SrvAddr = %s,Port = %d,Error = %d.\n", host.c_str(),
                               static_cast<int>(m_port), soError);
        return 0;
    }

    // HTTP/1.0 has no chunked transfer coding, so the body can be stored exactly as received.
    const std::string request = "GET " + src + " HTTP/1.0\r\nHost: " + host + ":" + portText +
                                "\r\nUser-Agent: HttpDownloader\r\nAccept: */*\r\nCache-Control: no-cache\r\n"
                                "Pragma: no-cache\r\n\r\n";
    for (size_t sent = 0; sent < request.size();) {
        if (!wait(POLLOUT, kConnectTimeoutMs)) {
            FRAMEWORKSDK::TraceLog("HttpSendRequest failed,szSrc = %s,Error = %d.\n", src.c_str(), errno);
            return 0;
        }
        // send may take part of the request, and the loop continues from the offset. MSG_NOSIGNAL
        // turns a broken connection into an error code where SIGPIPE could end the process.
        const ssize_t n = ::send(sock.m_fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            FRAMEWORKSDK::TraceLog("HttpSendRequest failed,szSrc = %s,Error = %d.\n", src.c_str(), errno);
            return 0;
        }
        if (n > 0) sent += static_cast<size_t>(n);
    }

    // Head of the answer, at most 16 KiB.
    std::string head;
    std::string body;
    char buffer[kBlockSize];
    // Searches the whole text each time, because the blank line may be split between two reads.
    while (head.find("\r\n\r\n") == std::string::npos) {
        // The limit is tested before each read, so the text can exceed it by up to one block.
        if (head.size() > 16384 || !wait(POLLIN, kReceiveTimeoutMs)) {
            FRAMEWORKSDK::TraceLog("HttpQueryInfo StatusCode failed,szSrc = %s,Error = %d.\n", src.c_str(), errno);
            return 0;
        }
        const ssize_t n = ::recv(sock.m_fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            FRAMEWORKSDK::TraceLog("HttpQueryInfo StatusCode failed,szSrc = %s,Error = %d.\n", src.c_str(), errno);
            return 0;
        }
        if (n > 0) head.append(buffer, static_cast<size_t>(n));
    }
    const size_t end = head.find("\r\n\r\n");
    // Bytes after the blank line already belong to the body and must be written before further
    // reads.
    body = head.substr(end + 4);
    head.resize(end);

    int status = 0;
    {
        const size_t sp = head.find(' ');
        if (head.compare(0, 5, "HTTP/") != 0 || sp == std::string::npos) {
            FRAMEWORKSDK::TraceLog("HttpQueryInfo StatusCode failed,szSrc = %s,Error = %d.\n", src.c_str(), 0);
            return 0;
        }
        // For "HTTP/1.1 200 OK" the space is at 8 and atoi reads 200. Text without a number gives
        // 0 and is refused.
        status = std::atoi(head.c_str() + sp + 1);
    }
    // Redirects end here as failures, since only 200 is accepted.
    if (status != 200) {
        FRAMEWORKSDK::TraceLog("HttpQueryInfo StatusCode failed,szSrc = %s,Code = %d,Error = %d.\n", src.c_str(),
                               status, 0);
        return 0;
    }
    long long length = -1;
    for (const QByteArray& line : QByteArray::fromStdString(head).split('\n')) {
        // Trimming removes the CR left by the split at LF. If the header is repeated, the last one
        // counts.
        const QByteArray l = line.trimmed();
        const int colon = l.indexOf(':');
        if (colon > 0 && l.left(colon).trimmed().toLower() == "content-length") {
            bool ok = false;
            length = l.mid(colon + 1).trimmed().toLongLong(&ok);
            if (!ok) length = -1;
        }
    }
    // A positive length is required: it decides when the body is complete, and the progress
    // calculation divides by it.
    if (length <= 0) {
        FRAMEWORKSDK::TraceLog("HttpQueryInfo ContentLength failed,szSrc = %s,Error = %d.\n", src.c_str(), 0);
        return 0;
    }

    const QString target = QString::fromStdU16String(m_dstFile);
    const QString partial = target + QStringLiteral(".part");
    QFile file(partial);
    // Truncation discards whatever an earlier attempt left behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        FRAMEWORKSDK::TraceLog("CreateFile failed,FilePath = %s,Error = %d.\n", partial.toUtf8().constData(), errno);
        return 0;
    }
    long long received = 0;
    bool ok = true;
    auto append = [&](const char* data, long long n) {
        // Bytes beyond the announced length are ignored: with 900 of 1000 received, a block of 300
        // adds 100.
        n = std::min(n, length - received);
        if (n > 0 && file.write(data, n) != n) ok = false;
        received += n;
    };
    append(body.data(), static_cast<long long>(body.size()));
    const DWORD first = platform::GetTickCount();
    while (ok && received < length && !Stopping()) {
        if (!wait(POLLIN, kReceiveTimeoutMs)) {
            ok = false;
            break;
        }
        const ssize_t n = ::recv(sock.m_fd, buffer, sizeof buffer, 0);
        // Going back to the loop condition also checks for a stop request.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) {
            FRAMEWORKSDK::TraceLog("InternetReadFile failed,FilePath = %s,Error = %d.\n", partial.toUtf8().constData(),
                                   errno);
            // A connection closed early leaves received below length, so the file is discarded
            // below.
            break;
        }
        append(buffer, n);
        // Progress starts one second after the body loop begins, then follows each block: 512000
        // of 2048000 bytes posts 25.
        if (platform::GetTickCount() - first > 999) Post(kProgress, static_cast<LPARAM>(received * 100 / length));
    }
    // Closing writes out QFile's buffer, which has to happen before the rename.
    file.close();
    // A stop that arrives after the last byte still discards the file.
    const bool complete = ok && received == length && !Stopping();
    if (!complete) {
        QFile::remove(partial);
        return 0;
    }
    // rename() replaces the old file in one step: a reader sees the old or the new one.
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        return 0;
    }
    return 1;
}
