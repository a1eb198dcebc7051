/*
 * Puts staged files in the place of their targets by renaming, and takes the renames back if one
 * fails. run() has collect() walk the tree and sort the finds, then passes the list to apply(),
 * which works in two passes: old targets aside, then staged files in. An item's aside path records
 * whether an old target was moved, and both the undo steps and the final clean-up rely on it.
 */
#include "stagedupdate.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDebug>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "launcherlog.h"

namespace {

bool endsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool exists(const std::string& path) {
    struct stat st {};
    // lstat() also sees a dangling link, so its name counts as taken.
    return lstat(path.c_str(), &st) == 0;
}

// A free name beside `target` for its old file while the set is completed.
std::string asideName(const std::string& target) {
    std::string name = target + StagedUpdate::kAsideSuffix;
    // For "/v/app" the names tried are "/v/app_vlupdateold", "/v/app_vlupdateold1" and so on, so a
    // file left from an earlier run is not overwritten.
    for (int i = 1; exists(name); ++i) name = target + StagedUpdate::kAsideSuffix + std::to_string(i);
    return name;
}

}  // namespace

StagedUpdate::StagedUpdate(std::string root) : m_root(std::move(root)) {
    m_rename = [](const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()); };
}

std::vector<StagedUpdate::Item> StagedUpdate::collect() const {
    std::vector<Item> items;
    // An empty or relative root gives an empty list, which run() reports as success.
    if (m_root.empty() || m_root[0] != '/') return items;
    searchDir(m_root, items);
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.staged < b.staged; });
    return items;
}

void StagedUpdate::searchDir(const std::string& dir, std::vector<Item>& out) const {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    const std::size_t suffix = std::strlen(kSuffix);
    // Subfolders are entered only after closedir(), so one directory handle is open at a time
    // however deep the tree is.
    std::vector<std::string> subdirs;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // Hidden entries ("." and ".." among them) are neither entered nor
        // completed.
        if (name.empty() || name[0] == '.') continue;
        const std::string path = (dir.back() == '/' ? dir : dir + "/") + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) continue;  // lstat: links are not followed
        if (S_ISDIR(st.st_mode)) {
            subdirs.push_back(path);
        } else if (S_ISREG(st.st_mode) && name.size() > suffix && endsWith(name, kSuffix)) {
            // The size test above keeps the target's name from being empty: "app_vlupdatetemp"
            // gives "app", while a file named just "_vlupdatetemp" is passed over.
            out.push_back({path, path.substr(0, path.size() - suffix), std::string()});
        }
    }
    closedir(d);
    for (const std::string& sub : subdirs) searchDir(sub, out);
}

bool StagedUpdate::run() {
    std::vector<Item> items = collect();
    if (items.empty()) return true;
    return apply(items);
}

bool StagedUpdate::apply(std::vector<Item>& items) {
    // First every old target aside, then every staged file in place; the
    // steps done are undone in reverse order on the first failure.
    std::size_t asideDone = 0;
    std::size_t placed = 0;
    bool ok = true;
    for (; asideDone < items.size(); ++asideDone) {
        Item& item = items[asideDone];
        struct stat st {};
        // With no old target, aside stays empty and the staged file simply takes the new name.
        if (lstat(item.target.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {  // a file never replaces a folder
            qCWarning(lcLauncher) << "staged update: a target is a folder";
            ok = false;
            break;
        }
        item.aside = asideName(item.target);
        if (m_rename(item.target, item.aside) != 0) {
            // The target did not move, so aside must be empty again, or the undo loop would try to
            // rename from it.
            item.aside.clear();
            ok = false;
            break;
        }
    }
    if (ok) {
        for (; placed < items.size(); ++placed) {
            if (m_rename(items[placed].staged, items[placed].target) != 0) {
                ok = false;
                break;
            }
        }
    }
    if (ok) {
        for (const Item& item : items) {
            if (!item.aside.empty() && unlink(item.aside.c_str()) != 0)
                qCWarning(lcLauncher) << "staged update: an old file could not be removed";
        }
        qCInfo(lcLauncher) << "staged update: completed" << items.size() << "files";
        return true;
    }
    qCWarning(lcLauncher) << "staged update: failed; every target is restored";
    // Here placed counts the staged files moved in: if the third of three fails, it is 2, and
    // items 1 and 0 go back. This must come before the next loop, which would otherwise rename the
    // old files over the new ones and lose them.
    while (placed > 0) {
        const Item& item = items[--placed];
        if (m_rename(item.target, item.staged) != 0)
            qCWarning(lcLauncher) << "staged update: a staged file could not be restored";
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (item.aside.empty()) continue;
        if (m_rename(item.aside, item.target) != 0)
            qCWarning(lcLauncher) << "staged update: a target could not be restored";
    }
    return false;
}
