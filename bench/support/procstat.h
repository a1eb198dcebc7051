// What /proc tells of a process's memory and processor time.
#pragma once

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace procstat {

// A field of a process's ("self" or a pid) memory summary, in kB; -1 unknown.
inline long RollupKb(const QString& pid, const QByteArray& field) {
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').front().toLong();
    }
    return -1;
}

// Proportional set size of a process ("self" or a pid), in kB; -1 unknown.
inline long PssKb(const QString& pid = QStringLiteral("self")) { return RollupKb(pid, "Pss:"); }

// Its anonymous part (heap, stacks): what the libraries it shares with other
// processes (the local servers) leave out.
inline long PssAnonKb(const QString& pid = QStringLiteral("self")) { return RollupKb(pid, "Pss_Anon:"); }

// CPU time (user + system) in clock ticks of a /proc stat file.
inline long long CpuTicks(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = f.readAll();
    const int close = text.lastIndexOf(')');
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // After the name: state is field 3; utime and stime are 14 and 15.
    if (fields.size() < 13) return -1;
    return fields.at(11).toLongLong() + fields.at(12).toLongLong();
}

// The wake-ups of a thread: voluntary plus involuntary context switches.
inline long long Switches(const QString& statusPath) {
    QFile f(statusPath);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    long long n = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
            n += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return n;
}

// CPU ticks of every thread of a process by thread id, with its name.
inline std::map<QString, std::pair<QString, long long>> ThreadTicks(const QString& pid = QStringLiteral("self")) {
    std::map<QString, std::pair<QString, long long>> out;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + "/comm"));
        const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : tid;
        out[tid] = {name, CpuTicks(tasks.filePath(tid + "/stat"))};
    }
    return out;
}

// Runs the event loop for `seconds` doing nothing else; returns the seconds
// that really passed.
inline double IdleFor(int seconds) {
    QElapsedTimer idle;
    idle.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return static_cast<double>(idle.elapsed()) / 1000.0;
}

using ThreadMap = std::map<QString, std::pair<QString, long long>>;

// Prints the threads that used the processor between two readings, busiest
// first, as shares of a core over `seconds`.
inline void PrintBusyThreads(const ThreadMap& before, const ThreadMap& after, double seconds, size_t most) {
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::vector<std::pair<long long, QString>> busy;
    for (const auto& [tid, now] : after) {
        const auto was = before.find(tid);
        const long long used = now.second - (was == before.end() ? 0 : was->second.second);
        if (used > 0) busy.push_back({used, now.first + " (" + tid + ")"});
    }
    std::sort(busy.rbegin(), busy.rend());
    for (size_t i = 0; i < busy.size() && i < most; ++i)
        printf("  thread %s: %.2f%% of a core\n", busy[i].second.toLocal8Bit().constData(),
               100.0 * static_cast<double>(busy[i].first) / tick / seconds);
}

}  // namespace procstat
