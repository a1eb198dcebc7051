// A message-buffer allocator on the heap, standing in for the host's in tests,
// fuzz targets and benchmarks: each buffer is exactly as large as asked, so
// the sanitizers catch a write or read past its capacity. Allocation can be
// made to fail after a number of successes.
#pragma once

#include <atomic>
#include <cstring>
#include <memory>

#include "nexel32/imsgbuffer.h"

class HeapMsgBuffer final : public IWMsgBuffer {
public:
    HeapMsgBuffer(DWORD capacity, std::atomic<int>* live)
        : m_bytes(new BYTE[capacity == 0 ? 1 : capacity]), m_capacity(capacity), m_live(live) {
        ++*m_live;
    }

    HRESULT QueryInterface(REFIID, void** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0) {
            --*m_live;
            delete this;
        }
        return left;
    }
    WORD GetTag() override { return m_tag; }
    void SetTag(WORD tag) override { m_tag = tag; }
    DWORD GetDataLength() override { return m_length; }
    HRESULT SetDataLength(DWORD length) override {
        if (length > m_capacity) return E_INVALIDARG;
        m_length = length;
        return S_OK;
    }
    DWORD GetCapacity() override { return m_capacity; }
    BYTE* GetData() override { return m_bytes.get(); }
    HRESULT Write(const void* data, DWORD length) override {
        if (length > m_capacity) return E_OUTOFMEMORY;
        if (length > 0) std::memcpy(m_bytes.get(), data, length);
        m_length = length;
        return S_OK;
    }
    HRESULT Append(const void* data, DWORD length) override {
        if (length > m_capacity - m_length) return E_OUTOFMEMORY;
        if (length > 0) std::memcpy(m_bytes.get() + m_length, data, length);
        m_length += length;
        return S_OK;
    }

private:
    ~HeapMsgBuffer() = default;

    std::unique_ptr<BYTE[]> m_bytes;
    DWORD m_capacity;
    DWORD m_length = 0;
    WORD m_tag = 0;
    std::atomic<ULONG> m_refs{1};
    std::atomic<int>* m_live;
};

class HeapMsgBufferAllocator final : public IWMsgBufferAllocator {
public:
    HRESULT QueryInterface(REFIID, void** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    IWMsgBuffer* AllocBuffer(DWORD capacity) override {
        ++m_allocations;
        if (m_failAfter == 0) return nullptr;
        if (m_failAfter > 0) --m_failAfter;
        return new HeapMsgBuffer(capacity, &m_live);
    }

    // The next `count` allocations succeed, the ones after fail; -1 never fails.
    void FailAfter(int count) { m_failAfter = count; }
    int Live() const { return m_live.load(); }
    int Allocations() const { return m_allocations; }

private:
    std::atomic<int> m_live{0};
    int m_allocations = 0;
    int m_failAfter = -1;
};
