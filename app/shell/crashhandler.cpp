/*
 * Writes a text report when a fatal signal arrives, then lets the signal take its default effect.
 * installCrashHandler prepares what the handler reads later: log folder, base name, UTC offset, a
 * warmed-up unwinder and a separate signal stack. crashSignalHandler admits one writer thread
 * through g_writerTid, and writeCrashReport builds the file path in fixed buffers and sends the
 * header, registers and call stack through Report. Installs are counted; the uninstall that takes
 * the count to zero restores the former handlers and stack.
 */
#include "shell/crashhandler.h"

#define UNW_LOCAL_ONLY
#include <fcntl.h>
#include <libunwind.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <atomic>
#include <cstring>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr size_t kAltStackSize = 256 * 1024;

std::atomic<int> g_installCount{0};
bool g_installed = false;
// g_previous[i] belongs to kSignals[i]; the install and uninstall loops rely on this pairing.
struct sigaction g_previous[kSignalCount];
stack_t g_previousStack;
// Static, so the handler has room to run even when the fault was an exhausted thread stack.
alignas(16) char g_altStack[kAltStackSize];

char g_logFolder[1024];  // with a trailing '/'
char g_baseName[256];
long g_utcOffset = 0;  // seconds east of UTC at install time

// 0 until a report starts, then the kernel id of the writing thread. It is not cleared after the
// report, so a further signal in that thread skips straight to the default action; installing
// again resets it.
std::atomic<long> g_writerTid{0};

// ---- async-signal-safe text building ---------------------------------------

class Report {
public:
    explicit Report(int fd) : m_fd(fd) {}
    ~Report() { flush(); }

    void unit(char16_t c) {
        // Flushing before the store keeps m_len within kBuf, so text of any length passes through
        // the fixed buffer.
        if (m_len == kBuf) flush();
        m_buf[m_len++] = c;
    }
    // The cast to unsigned char stops bytes from 0x80 up being sign-extended: 0xE9 becomes the
    // unit 0x00E9, not 0xFFE9.
    void ascii(const char* s) {
        while (*s) unit(static_cast<unsigned char>(*s++));
    }
    void text(const char16_t* s) {
        while (*s) unit(*s++);
    }
    // Digits are collected last first and sent in reverse. The sign counts towards the width: 7
    // with width 2 gives one blank and "7", -5 with width 4 gives two blanks and "-5". Negating as
    // unsigned avoids overflow for the smallest long.
    void dec(long value, int width, char pad = ' ') {
        char tmp[24];
        int n = 0;
        bool neg = value < 0;
        unsigned long v = neg ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        do {
            tmp[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v && n < 22);
        if (neg) tmp[n++] = '-';
        for (int i = n; i < width; ++i) unit(static_cast<unsigned char>(pad));
        while (n) unit(static_cast<unsigned char>(tmp[--n]));
    }
    // Sends the lowest `digits` hex digits, highest first, and cuts what lies above: 0x2B with 4
    // gives "002B", 0x12345 with 4 gives "2345". Callers must ask for enough digits.
    void hex(unsigned long value, int digits) {
        for (int i = digits - 1; i >= 0; --i)
            unit(static_cast<unsigned char>("0123456789ABCDEF"[(value >> (i * 4)) & 0xF]));
    }
    void flush() {
        if (m_len == 0 || m_fd < 0) {
            m_len = 0;
            return;
        }
        // UTF-16LE, no byte-order mark.
        unsigned char bytes[kBuf * 2];
        // Low byte first whatever the machine's own order: the unit 0x5E74 goes out as 74 5E.
        for (size_t i = 0; i < m_len; ++i) {
            bytes[2 * i] = static_cast<unsigned char>(m_buf[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<unsigned char>(m_buf[i] >> 8);
        }
        size_t off = 0;
        // write may take fewer bytes than asked, so the loop resumes at off. On zero or an error
        // the rest of this buffer is dropped, which keeps a crashing process from spinning here.
        while (off < m_len * 2) {
            const ssize_t w = write(m_fd, bytes + off, m_len * 2 - off);
            if (w <= 0) break;
            off += static_cast<size_t>(w);
        }
        m_len = 0;
    }

private:
    static constexpr size_t kBuf = 512;
    int m_fd;
    char16_t m_buf[kBuf];
    size_t m_len = 0;
};

// Copies at most size - 1 characters and ends with a zero, cutting longer text. size must be at
// least 1, because the zero is written in any case.
void copyString(char* out, size_t size, const char* in) {
    size_t i = 0;
    for (; in[i] && i + 1 < size; ++i) out[i] = in[i];
    out[i] = 0;
}

// out must already hold zero-terminated text shorter than size; what does not fit is cut.
void appendString(char* out, size_t size, const char* in) {
    size_t len = std::strlen(out);
    copyString(out + len, size - len, in);
}

// Pads with zeros and does not cut: 7 with width 2 gives "07", 123 with width 2 gives "123". value
// must not be negative, as the digits come straight from value % 10.
void appendNumber(char* out, size_t size, long value, int width) {
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value && n < 22);
    while (n < width) tmp[n++] = '0';
    char digits[24];
    for (int i = 0; i < n; ++i) digits[i] = tmp[n - 1 - i];
    digits[n] = 0;
    appendString(out, size, digits);
}

// Local civil time from the offset taken at install (localtime is not safe here).
struct Civil {
    long year, month, day, hour, minute, second;
};

Civil civilNow() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    long t = static_cast<long>(ts.tv_sec) + g_utcOffset;
    long days = t / 86400;
    long secs = t % 86400;
    // The remainder takes the sign of t: t = -1 gives day 0 and -1 seconds, corrected to day -1
    // and 86399 seconds, which is 23:59:59 of the day before.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm).
    days += 719468;
    // Years are counted from March here, so a leap day falls at the end of its year, and an era is
    // 400 years or 146097 days. Taking off 146096 makes the division round down for negative days.
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long doe = days - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Traced for 1970-01-01: days is 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10. That
    // gives day 1, month 1 and year 369 + 1600 + 1 = 1970; the last 1 is added because January and
    // February close the March-based year.
    const long mp = (5 * doy + 2) / 153;
    Civil c{};
    c.day = doy - (153 * mp + 2) / 5 + 1;
    c.month = mp < 10 ? mp + 3 : mp - 9;
    c.year = yoe + era * 400 + (c.month <= 2 ? 1 : 0);
    c.hour = secs / 3600;
    c.minute = secs / 60 % 60;
    c.second = secs % 60;
    return c;
}

// The mapping of /proc/self/maps that holds addr: module path, its 1-based
// index among that module's mappings, and the offset from the mapping start.
struct ModuleHit {
    // Empty when no mapping held the address, "?" when the mapping has no path; the report prints
    // "?" for both.
    char path[512];
    int section = 0;
    unsigned long offset = 0;
};

// Moves p past the hex digits and leaves it on the first other character, where findModule goes on
// reading. False when there was no digit.
bool parseHex(const char*& p, unsigned long& out) {
    out = 0;
    bool any = false;
    for (;; ++p) {
        const char c = *p;
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            break;
        out = out * 16 + static_cast<unsigned long>(v);
        any = true;
    }
    return any;
}

void findModule(unsigned long addr, ModuleHit& hit) {
    hit.path[0] = 0;
    hit.section = 0;
    hit.offset = 0;
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buf[4096];
    char line[1024];
    size_t lineLen = 0;
    char lastPath[512] = "";
    int index = 0;
    bool done = false;
    ssize_t n;
    while (!done && (n = read(fd, buf, sizeof buf)) > 0) {
        for (ssize_t i = 0; i < n && !done; ++i) {
            if (buf[i] != '\n') {
                // Characters beyond the buffer are dropped, but the line is still consumed up to
                // its newline, so the next one starts cleanly. line and lineLen outlive a block,
                // which joins lines split between two reads.
                if (lineLen + 1 < sizeof line) line[lineLen++] = buf[i];
                continue;
            }
            line[lineLen] = 0;
            lineLen = 0;
            const char* p = line;
            unsigned long start = 0, end = 0;
            // A line starts with two hex addresses joined by a dash; *p++ both tests and skips the
            // dash.
            if (!parseHex(p, start) || *p++ != '-' || !parseHex(p, end)) continue;
            // Path: the text from the first '/' or '[' after the fields.
            const char* path = p;
            while (*path && *path != '/' && *path != '[') ++path;
            // Counts neighbouring mappings with the same path: four in a row get 1 to 4, and
            // another path in between, an empty one included, restarts at 1. This must run before
            // the address test, since the index depends on the earlier lines.
            if (std::strcmp(path, lastPath) == 0) {
                ++index;
            } else {
                copyString(lastPath, sizeof lastPath, path);
                index = 1;
            }
            // end is exclusive, so an address equal to it belongs to a later mapping. For 0x401234
            // in a mapping that starts at 0x401000 the offset is 0x234.
            if (addr >= start && addr < end) {
                copyString(hit.path, sizeof hit.path, *path ? path : "?");
                hit.section = index;
                hit.offset = addr - start;
                done = true;
            }
        }
    }
    close(fd);
}

const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV ACCESS_VIOLATION";
        case SIGBUS:
            return "SIGBUS IN_PAGE_ERROR";
        case SIGILL:
            return "SIGILL ILLEGAL_INSTRUCTION";
        case SIGFPE:
            return "SIGFPE ARITHMETIC";
        case SIGABRT:
            return "SIGABRT ABORT";
        default:
            return "SIGNAL";
    }
}

void writeRegisters(Report& r, const ucontext_t* uc) {
#if defined(__x86_64__)
    const greg_t* g = uc->uc_mcontext.gregs;
    struct Reg {
        const char* name;
        int index;
    };
    static const Reg regs[] = {{"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX}, {"RSI", REG_RSI},
                               {"RDI", REG_RDI}, {"R8", REG_R8},   {"R9", REG_R9},   {"R10", REG_R10}, {"R11", REG_R11},
                               {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14}, {"R15", REG_R15}};
    for (const Reg& reg : regs) {
        r.ascii(reg.name);
        r.ascii(":");
        r.hex(static_cast<unsigned long>(g[reg.index]), 16);
        r.ascii("\r\n");
    }
    // Three selectors share this slot: CS in bits 0 to 15, GS in 16 to 31 and FS in 32 to 47.
    const unsigned long csgsfs = static_cast<unsigned long>(g[REG_CSGSFS]);
    r.ascii("CS:RIP:");
    r.hex(csgsfs & 0xFFFF, 4);
    r.ascii(":");
    r.hex(static_cast<unsigned long>(g[REG_RIP]), 16);
    r.ascii("\r\nRSP:");
    r.hex(static_cast<unsigned long>(g[REG_RSP]), 16);
    r.ascii("  RBP:");
    r.hex(static_cast<unsigned long>(g[REG_RBP]), 16);
    r.ascii("\r\nGS:");
    r.hex((csgsfs >> 16) & 0xFFFF, 4);
    r.ascii("  FS:");
    r.hex((csgsfs >> 32) & 0xFFFF, 4);
    r.ascii("\r\nFlags:");
    r.hex(static_cast<unsigned long>(g[REG_EFL]), 8);
    r.ascii("\r\n");
#else
    (void)r;
    (void)uc;
#endif
}

unsigned long instructionPointer(const ucontext_t* uc) {
#if defined(__x86_64__)
    return static_cast<unsigned long>(uc->uc_mcontext.gregs[REG_RIP]);
#else
    (void)uc;
    // With address 0 on other processors the report's fault line names whatever findModule gives
    // for 0, normally "?".
    return 0;
#endif
}

void writeCallStack(Report& r, ucontext_t* uc) {
    r.ascii("\r\nCall stack:\r\n");
    r.ascii("Address           Frame             Logical addr          Module\r\n");
    unw_cursor_t cursor;
    // Starts from the interrupted context, so the handler's own frames stay out. The flag tells
    // libunwind that the first address is the faulting instruction itself and not a return
    // address.
    if (unw_init_local2(&cursor, uc, UNW_INIT_SIGNAL_FRAME) != 0) return;
    // The limit ends the walk when a damaged stack would make the unwinder go round in circles.
    for (int depth = 0; depth < 64; ++depth) {
        unw_word_t ip = 0, sp = 0;
        unw_get_reg(&cursor, UNW_REG_IP, &ip);
        unw_get_reg(&cursor, UNW_REG_SP, &sp);
        ModuleHit hit;
        findModule(ip, hit);
        r.hex(ip, 16);
        r.ascii("  ");
        r.hex(sp, 16);
        r.ascii("  ");
        r.hex(static_cast<unsigned long>(hit.section), 4);
        r.ascii(":");
        r.hex(hit.offset, 16);
        r.ascii(" ");
        r.ascii(hit.path[0] ? hit.path : "?");
        char name[256];
        unw_word_t off = 0;
        // A frame without a name that can be read into the buffer keeps its address and module and
        // just lacks the name.
        if (unw_get_proc_name(&cursor, name, sizeof name, &off) == 0) {
            // The compiler's local alias of a function is the function.
            if (char* alias = std::strstr(name, ".localalias")) *alias = 0;
            r.ascii(" ");
            r.ascii(name);
            r.ascii("+0x");
            // Four digits would cut a larger offset: 0x12345 needs the long form and prints as
            // 00012345.
            r.hex(off, off > 0xFFFF ? 8 : 4);
        }
        r.ascii("\r\n");
        // Zero means the outermost frame and a negative value an error; either way the current
        // frame is already written.
        if (unw_step(&cursor) <= 0) break;
    }
}

void writeCrashReport(int sig, ucontext_t* uc) {
    const Civil now = civilNow();
    char path[1400];
    copyString(path, sizeof path, g_logFolder);
    appendNumber(path, sizeof path, now.year, 4);
    appendString(path, sizeof path, "-");
    appendNumber(path, sizeof path, now.month, 2);
    appendString(path, sizeof path, "-");
    appendNumber(path, sizeof path, now.day, 2);
    // An existing day folder just makes mkdir fail; if the folder is really missing, the open
    // below fails and ends the report.
    mkdir(path, 0700);
    appendString(path, sizeof path, "/");
    appendString(path, sizeof path, g_baseName);
    appendString(path, sizeof path, "-");
    appendNumber(path, sizeof path, now.hour, 2);
    appendString(path, sizeof path, "-");
    appendNumber(path, sizeof path, now.minute, 2);
    appendString(path, sizeof path, "-");
    appendNumber(path, sizeof path, now.second, 2);
    appendString(path, sizeof path, ".RPT");
    // O_APPEND puts a second report of the same second behind the first. O_SYNC makes each write
    // wait for storage, as the process is about to end. O_NOFOLLOW refuses a symbolic link in the
    // file's place, and 0600 keeps the report to its owner.
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_SYNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    {
        // The inner block destroys r before close(fd), because its destructor writes out the last
        // part of the buffer.
        Report r(fd);
        r.ascii("//=====================================================\r\n");
        r.dec(now.year, 4);
        r.text(u"年");
        r.dec(now.month, 2);
        r.text(u"月");
        r.dec(now.day, 2);
        r.text(u"日 ");
        r.dec(now.hour, 2);
        r.ascii(":");
        r.dec(now.minute, 2);
        r.ascii(":");
        r.dec(now.second, 2);
        r.ascii("\r\n//=====================================================\r\n");
        r.ascii("Exception code: ");
        // The signal number in hex: SIGSEGV, 11 on Linux, prints as 0000000B.
        r.hex(static_cast<unsigned long>(sig), 8);
        r.ascii(" ");
        r.ascii(signalName(sig));
        r.ascii("\r\n");
        const unsigned long ip = instructionPointer(uc);
        ModuleHit hit;
        findModule(ip, hit);
        r.ascii("Fault address:  ");
        r.hex(ip, 16);
        r.ascii(" ");
        r.hex(static_cast<unsigned long>(hit.section), 2);
        r.ascii(":");
        r.hex(hit.offset, 16);
        r.ascii(" ");
        r.ascii(hit.path[0] ? hit.path : "?");
        r.ascii("\r\n\r\nRegisters:\r\n");
        writeRegisters(r, uc);
        writeCallStack(r, uc);
        r.ascii("\r\n");
    }
    close(fd);
}

void takeDefaultAction(int sig) {
    // The default action of the handled signals ends the process, so its parent sees the real
    // signal as the cause. Handlers saved in g_previous are not called from here.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    // Pending until the handler returns; a fault re-runs its instruction anyway.
    raise(sig);
}

void crashSignalHandler(int sig, siginfo_t* /*info*/, void* context) {
    const int savedErrno = errno;
    const long tid = syscall(SYS_gettid);
    long expected = 0;
    // Stores tid just when no writer is set. On failure expected receives the present writer's id,
    // which the next test uses to tell another thread from this one.
    if (g_writerTid.compare_exchange_strong(expected, tid)) {
        writeCrashReport(sig, static_cast<ucontext_t*>(context));
    } else if (expected != tid) {
        // Another thread is writing its report: give it time to finish.
        for (int i = 0; i < 200; ++i) {
            // 200 waits of 10 ms make about two seconds. Without them this thread's default action
            // would end the process in the middle of the other thread's report.
            struct timespec ts {
                0, 10 * 1000 * 1000
            };
            nanosleep(&ts, nullptr);
        }
    }
    // A fault inside the writer lands here with expected == tid: straight to
    // the default action.
    takeDefaultAction(sig);
    errno = savedErrno;
}

QByteArray defaultLogFolder() {
    // The same folder choice as AppServices::dataDirectory, with "/log" added; installCrashHandler
    // makes the log folder itself.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Velmora";
    if (!QDir().mkpath(dir)) dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QFile::encodeName(dir + "/log");
}

// Lets libunwind do its first-use set-up now, not at crash time.
void warmUpUnwinder() {
    unw_context_t context;
    unw_cursor_t cursor;
    if (unw_getcontext(&context) != 0 || unw_init_local(&cursor, &context) != 0) return;
    char name[64];
    unw_word_t off;
    unw_get_proc_name(&cursor, name, sizeof name, &off);
    unw_step(&cursor);
}

}  // namespace

void installCrashHandler(const char* logFolder) {
    // Each call is counted, even when the handler is already in place, so each needs its own
    // uninstall; the folder of a later call is ignored.
    if (g_installCount.fetch_add(1) > 0 && g_installed) return;

    const QByteArray folder = logFolder && *logFolder ? QByteArray(logFolder) : defaultLogFolder();
    QDir().mkpath(QFile::decodeName(folder));
    // One byte less than the array leaves room for the slash: at most 1022 characters, the '/' and
    // the ending zero fill the 1024 bytes.
    copyString(g_logFolder, sizeof g_logFolder - 1, folder.constData());
    if (g_logFolder[0] && g_logFolder[std::strlen(g_logFolder) - 1] != '/')
        appendString(g_logFolder, sizeof g_logFolder, "/");

    char exe[1024];
    // readlink adds no ending zero, hence the byte held back for it.
    const ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (len > 0) {
        exe[len] = 0;
        const QByteArray base = QFileInfo(QFile::decodeName(exe)).completeBaseName().toUtf8();
        copyString(g_baseName, sizeof g_baseName, base.isEmpty() ? "Exception" : base.constData());
    } else {
        copyString(g_baseName, sizeof g_baseName, "Exception");
    }
    // localtime_r need not set up the time zone by itself, so tzset comes first. The offset then
    // stays fixed until the next install.
    tzset();
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    g_utcOffset = local.tm_gmtoff;
    warmUpUnwinder();

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    // Set before the handlers, so the first signal with SA_ONSTACK already finds it. An alternate
    // stack applies to the thread that makes this call.
    sigaltstack(&stack, &g_previousStack);

    struct sigaction action {};
    action.sa_sigaction = &crashSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // With an empty mask another of the handled signals can interrupt the writer; it then finds
    // its own id in g_writerTid and does not start a second report.
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
    g_writerTid = 0;
    g_installed = true;
}

void uninstallCrashHandler() {
    const int before = g_installCount.load();
    // Keeps surplus calls from taking the count below zero, which would make a later install
    // miscount.
    if (before <= 0) return;
    // fetch_sub returns the count before the subtraction, so 1 marks the last user: after two
    // installs the first uninstall leaves the handlers in place.
    if (g_installCount.fetch_sub(1) != 1 || !g_installed) return;
    // Handlers go back before the stack, so ours is no longer set for these signals when its stack
    // is taken away.
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    sigaltstack(&g_previousStack, nullptr);
    g_installed = false;
}

int crashHandlerInstallCount() { return g_installCount.load(); }
