// Kvreelplay as the file manager sees it, for the tests and the fuzz
// target: every call kept, transfers numbered from 1, fixed answers.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "kvreelplay/ikvreelplay2.h"

namespace kvdoctest {

// Kvreelplay as the file manager sees it: every call kept.
class FakeReelplay : public IKvreelplay2 {
public:
    // One recorded create call. Both create methods fill it by position, so a field added or moved
    // here must be matched in their initialiser lists.
    struct Created {
        bool sender = false;
        GUID guid{};
        uint32_t userId = 0, checkCode = 0;
        uint16_t appId = 0;
        std::string link;
        uint8_t compress = 0;
        std::u16string path, name;
        uint32_t resume = 0;
        GRAIN_NOTIFY notify{};
    };
    // Guards the three lists and nextId, since the manager's thread may call in while a test
    // reads. It is not recursive: don't call CreatedCount or Last while holding it.
    std::mutex mu;
    std::vector<Created> created;
    std::vector<int> destroyed;
    std::vector<std::string> focus;  // "id index window only"
    // Moves only when a create is accepted, so transfer n is described by created[n - 1].
    int nextId = 1;
    // When set, creates return 0 and leave neither a record nor a used number.
    bool refuse = false;
    uint32_t status = 0;
    HRESULT initResult = S_OK;
    bool inited = false;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The count is constant and Release deletes nothing; the object lives as long as whatever
    // declares it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Init(IUnknown*, ReelplayMarshal) override {
        inited = true;
        return initResult;
    }
    // A null path or name is stored as empty text, while the GUID and notify record are copied
    // through their pointers and must not be null.
    int CreateSender(const GUID* g, uint32_t u, uint32_t c, uint16_t a, const char* l, uint8_t z, const char16_t* p,
                     const char16_t* m, const GRAIN_NOTIFY* n, const char16_t*) override {
        std::lock_guard<std::mutex> lk(mu);
        if (refuse) return 0;
        created.push_back({true, *g, u, c, a, l, z, p ? p : u"", m ? m : u"", 0, *n});
        return nextId++;
    }
    int CreateReceiver(const GUID* g, uint32_t u, uint32_t c, uint16_t a, const char* l, const char16_t* p,
                       const char16_t* s, uint32_t r, const GRAIN_NOTIFY* n, const char16_t*) override {
        std::lock_guard<std::mutex> lk(mu);
        if (refuse) return 0;
        // The save name shares the name field with a sender's main file; compress stays 0 because
        // receivers are not given one.
        created.push_back({false, *g, u, c, a, l, 0, p ? p : u"", s ? s : u"", r, *n});
        return nextId++;
    }
    int GetFileCount(int) override { return 2; }
    HRESULT GetFileInfo(int, int, TransferFileInfo*) override { return S_OK; }
    HRESULT SetFocus(int id, int index, uint32_t window, uint32_t only) override {
        std::lock_guard<std::mutex> lk(mu);
        focus.push_back(std::to_string(id) + " " + std::to_string(index) + " " + std::to_string(window) + " " +
                        std::to_string(only));
        return S_OK;
    }
    HRESULT Destroy(int id) override {
        std::lock_guard<std::mutex> lk(mu);
        destroyed.push_back(id);
        return S_OK;
    }
    HRESULT GetProgress(int, uint32_t* total, uint32_t* done) override {
        if (total) *total = 4321;
        if (done) *done = 4321;
        return S_OK;
    }
    // The name has 11 characters and needs room for its terminator: capacity 11 fails, 12
    // succeeds.
    HRESULT GetName(int, char16_t* buffer, int capacity) override {
        const std::u16string name = u"stored-name";
        if (capacity <= static_cast<int>(name.size())) return E_OUTOFMEMORY;
        std::copy(name.begin(), name.end(), buffer);
        buffer[name.size()] = 0;
        return S_OK;
    }
    uint32_t GetStatus(int) override { return status; }
    size_t CreatedCount() {
        std::lock_guard<std::mutex> lk(mu);
        return created.size();
    }
    // Returns a copy, so the result stays valid after the lock is released and while more calls
    // arrive.
    Created Last() {
        std::lock_guard<std::mutex> lk(mu);
        return created.empty() ? Created{} : created.back();
    }
};

}  // namespace kvdoctest
