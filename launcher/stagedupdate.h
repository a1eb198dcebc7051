// StagedUpdate: completes the staged files of a folder tree all or nothing.
// A staged file is a regular, non-hidden file whose name is another name
// followed by "_vlupdatetemp" (case-sensitive); it replaces that target in
// its folder, or becomes it. Hidden folders and links are not entered. Every
// existing target is first moved aside; when any step fails, every target is
// put back and the staged files stay for the next start; on success the
// moved-aside files are removed. Paths are absolute: the working folder of
// the process never changes.
//
// Thread: any; one object per run.
#pragma once

#include <functional>
#include <string>
#include <vector>

class StagedUpdate {
public:
    static constexpr const char* kSuffix = "_vlupdatetemp";
    static constexpr const char* kAsideSuffix = "_vlupdateold";

    struct Item {
        std::string staged;  // absolute path of the staged file
        std::string target;  // the same path without the suffix
        std::string aside;   // where the old target waits, empty when none
    };

    // Renames `from` to `to`; 0 on success (tests inject failures).
    using Rename = std::function<int(const std::string& from, const std::string& to)>;

    explicit StagedUpdate(std::string root);
    void setRename(Rename rename) { m_rename = std::move(rename); }

    // The staged files under the root, sorted by path.
    std::vector<Item> collect() const;
    // Completes them all or none. True when every staged file took its
    // target's place (also when there were none).
    bool run();

private:
    void searchDir(const std::string& dir, std::vector<Item>& out) const;
    bool apply(std::vector<Item>& items);

    std::string m_root;
    Rename m_rename;
};
