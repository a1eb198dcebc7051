// Drives the file-server message processor with arbitrary reports, as a file
// server could make the file-manager component send them: list entries of any
// bytes, renames to any text, moves and log-in results. Whatever arrives, the
// container's list must keep only entries with plain, terminated names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "conference/containerstub.h"
#include "conference/filesvrmsgprocessor.h"
#include "conference/ifilemanageractionnotify.h"

namespace {

// Each pass of the loop reads one report from the input and calls the processor with it, and the
// processor's edits land in ListContainer. Work handed to Post waits in g_queue until Pump runs it
// after the report, and only then are the listed names checked, so a bad one is caught right after
// the report that brought it. List and processor live for the whole input, so later reports act on
// what earlier ones left.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_pos >= m_size; }
    // Past the end this returns 0 and the position stays put, so a report cut short is filled up
    // with zeros and the main loop then ends.
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    void Bytes(void* out, size_t n) {
        auto* p = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < n; ++i) p[i] = Byte();
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Ids differ only in the last byte, which leaves 256 of them, so deletes, renames and moves can
// easily hit an entry added earlier.
GUID Tagged(uint8_t tag) {
    GUID g = GUID_NULL;
    g.Data4[7] = tag;
    return g;
}

// The terminator must lie inside the array, and separators count only before it: "a", a zero and
// then a slash passes, while "a/b" or a field without a zero fails.
template <size_t N>
bool Plain(const char16_t (&field)[N]) {
    const char16_t* end = std::find(field, field + N, u'\0');
    return end != field + N && std::find(field, end, u'/') == end && std::find(field, end, u'\\') == end;
}

class ListContainer : public ContainerStub {
public:
    void AddRoomFile(const WFILELISTITEM* item) override { files.push_back(*item); }
    void DelRoomFile(const GUID* id) override {
        auto it = Find(*id);
        if (it != files.end()) files.erase(it);
    }
    void RenameRoomFile(const GUID& id, const char16_t* name) override {
        auto it = Find(id);
        if (it == files.end()) return;
        const size_t n = std::char_traits<char16_t>::length(name);
        if (n >= 64) __builtin_trap();  // the processor passes only names that fit
        // Clearing the whole field first leaves no tail of a longer old name and, with at most 63
        // units copied, keeps a terminator.
        std::fill(it->FileDisplayName, it->FileDisplayName + 64, u'\0');
        std::copy(name, name + n, it->FileDisplayName);
    }
    void MoveFileW(const GUID& id, const GUID& parent) override {
        auto it = Find(id);
        if (it != files.end()) it->GuidParent = parent;
    }
    std::list<WFILELISTITEM> files;

private:
    // Adding does not look for duplicates, so among equal ids this finds the one added first.
    std::list<WFILELISTITEM>::iterator Find(const GUID& id) {
        return std::find_if(files.begin(), files.end(), [&](const WFILELISTITEM& f) { return f.Guid == id; });
    }
};

// Reads every text it is told, so the sanitizers see a bad pointer.
class Receiver : public IFileManagerActionNotify {
public:
    void OnFileAdded(const WFILELISTITEM* item) override { sum += item->FileDisplayName[0]; }
    void OnFileDeleted(const GUID* id) override { sum += id->Data1; }
    void OnDirAdded(const WFILELISTITEM*) override {}
    void OnDirDeleted(const GUID*) override {}
    void OnFileRenamed(const GUID&, const char16_t* name, WORD) override {
        while (*name) sum += *name++;
    }
    void OnLoginResult(DWORD, DWORD, DWORD, DWORD) override {}
    void OnFileMoved(const GUID& id, const GUID&, WORD) override { sum += id.Data1; }
    size_t sum = 0;
};

std::vector<std::pair<MsgHandler*, void*>> g_queue;
void Post(MsgHandler* handler, void* param) { g_queue.emplace_back(handler, param); }
void Pump() {
    std::vector<std::pair<MsgHandler*, void*>> run;
    // Swapping first lets a handler post again without growing the vector being walked; such a
    // message waits for the next Pump.
    run.swap(g_queue);
    for (auto& item : run) item.first->HandleMessage(item.second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ListContainer container;
    Receiver receiver;
    // Declared after the container and the receiver it is given, so it is destroyed before them.
    CFileSvrMsgProcessor processor;
    processor.SetContainer(&container);
    processor.SetMarshal(&Post);
    processor.AddNotify(&receiver);

    Input in(data, size);
    while (!in.Empty()) {
        switch (in.Byte() % 6) {
            case 0: {
                WFILELISTITEM item;
                in.Bytes(&item, sizeof(item));
                item.Guid = Tagged(in.Byte());
                processor.OnAddFile(&item);
                break;
            }
            case 1: {
                const GUID id = Tagged(in.Byte());
                processor.OnDelFile(&id);
                break;
            }
            case 2: {
                const GUID id = Tagged(in.Byte());
                const WORD result = in.Word();
                // Up to 79 units, more than the 63 a display name can hold; a zero among them ends
                // the name early, since it is passed as a C string.
                std::u16string name(in.Byte() % 80, u'\0');
                for (char16_t& c : name) c = in.Word();
                processor.OnRenameRep(id, name.c_str(), result);
                break;
            }
            case 3: {
                const GUID id = Tagged(in.Byte());
                const GUID parent = Tagged(in.Byte());
                processor.OnMoveFileRep(id, parent, in.Word());
                break;
            }
            case 4: {
                const DWORD result = in.Word() | (static_cast<DWORD>(in.Word()) << 16);
                processor.OnLoginResult(1, 2, 1, result);
                break;
            }
            default: {
                WFILELISTITEM dir;
                in.Bytes(&dir, sizeof(dir));
                processor.OnAddDir(&dir);
                processor.OnDelDir(&dir.Guid);
                break;
            }
        }
        // The report's item, name and ids are out of scope by now, so a queued message still
        // pointing at them would read dead memory.
        Pump();
        for (const WFILELISTITEM& f : container.files) {
            if (!Plain(f.FileDisplayName) || !Plain(f.FileName) || !Plain(f.FileExName)) __builtin_trap();
        }
    }
    return static_cast<int>(receiver.sum & 0);
}
