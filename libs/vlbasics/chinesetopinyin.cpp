/*
 * Turns text into pinyin through one process-wide table that is loaded on first use. Conversions
 * fetch the table through an atomic pointer, and only loading or replacing it takes the mutex.
 * Replacing publishes a new table and leaves the older ones in place, so a reference already
 * handed out stays valid.
 */
#include "vlbasics/chinesetopinyin.h"

#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "pinyintable.h"

namespace {

struct TableState {
    std::mutex mutex;
    std::atomic<const PinyinTable*> current{nullptr};
    // Replaced tables stay alive: a conversion on another thread may still
    // read one. Only tests and tools replace the table, a few times at most.
    std::vector<std::unique_ptr<PinyinTable>> tables;
};

TableState& state() {
    static TableState s;
    return s;
}

// The caller must hold s.mutex, because the vector is changed here; the release store pairs with
// the acquire loads in table().
const PinyinTable* publish(TableState& s, PinyinTable table) {
    s.tables.push_back(std::make_unique<PinyinTable>(std::move(table)));
    const PinyinTable* p = s.tables.back().get();
    s.current.store(p, std::memory_order_release);
    return p;
}

const PinyinTable& table() {
    TableState& s = state();
    if (const PinyinTable* p = s.current.load(std::memory_order_acquire)) return *p;
    std::lock_guard<std::mutex> lock(s.mutex);
    // Another thread may have published a table while this one waited for the lock.
    if (const PinyinTable* p = s.current.load(std::memory_order_acquire)) return *p;
    // A failed load publishes an empty table as well, so later conversions do not try the file
    // again.
    return *publish(s, PinyinTable::load(chinesetopinyin::defaultTableFile()));
}

}  // namespace

std::string chinesetopinyin::convert(const std::u16string& text) {
    std::string out;
    if (text.empty()) return out;
    table().convert(text, out);
    return out;
}

bool chinesetopinyin::convertInto(const char16_t* text, std::size_t size, std::string& out) {
    if (size == 0) {
        out.clear();
        return false;
    }
    return table().convertInto(text, size, out);
}

std::string chinesetopinyin::defaultTableFile() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string dir;
    if (n > 0) {
        dir.assign(buf, static_cast<std::size_t>(n));
        const std::size_t slash = dir.rfind('/');
        dir.resize(slash == std::string::npos ? 0 : slash + 1);
    }
    if (dir.empty()) dir = "./";
    return dir + "data/pinyin.txt";
}

std::size_t chinesetopinyin::setTableFile(const std::string& path) {
    TableState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return publish(s, PinyinTable::load(path))->size();
}
