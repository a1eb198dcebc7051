// A data packet read in place from a host receive record: the packet's bytes
// are not copied out of the record, which goes back to the network service
// when the last view of it is released. Views are made on the working thread
// that took the record and may be released on any thread (the consumer's,
// with its event).
#pragma once

#include <atomic>

#include "nexel32/imsgbuffer.h"
#include "nexel32/iwnetwork.h"

class CRecordView final : public IWMsgBuffer {
public:
    // What keeps one record: a reference for the reader while it cuts the
    // record, and one per view.
    class Holder {
    public:
        // Takes over handing `record` back to `network` (a reference is kept).
        Holder(IWNetwork* network, GRAIN_MSG* record);
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
        void AddRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }
        void Release();

    private:
        ~Holder() = default;
        std::atomic<ULONG> m_refs{1};
        IWNetwork* m_network;
        GRAIN_MSG* m_record;
    };

    // `length` bytes at `data` inside the record of `holder`; one reference.
    CRecordView(Holder* holder, BYTE* data, DWORD length);
    CRecordView(const CRecordView&) = delete;
    CRecordView& operator=(const CRecordView&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    WORD GetTag() override { return m_tag; }
    void SetTag(WORD tag) override { m_tag = tag; }
    DWORD GetDataLength() override { return m_length; }
    HRESULT SetDataLength(DWORD length) override;
    DWORD GetCapacity() override { return m_capacity; }
    BYTE* GetData() override { return m_data; }
    // The bytes belong to the record: nothing more fits.
    HRESULT Write(const void* data, DWORD length) override;
    HRESULT Append(const void* data, DWORD length) override;

private:
    ~CRecordView();

    std::atomic<ULONG> m_refs{1};
    Holder* m_holder;
    BYTE* m_data;
    DWORD m_length;
    DWORD m_capacity;
    WORD m_tag = 0;
};
