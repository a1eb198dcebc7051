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
        : bytes_(new BYTE[capacity == 0 ? 1 : capacity]), capacity_(capacity), live_(live) {
        ++*live_;
    }

    HRESULT QueryInterface(REFIID, void** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) {
            --*live_;
            delete this;
        }
        return left;
    }
    WORD GetTag() override { return tag_; }
    void SetTag(WORD tag) override { tag_ = tag; }
    DWORD GetDataLength() override { return length_; }
    HRESULT SetDataLength(DWORD length) override {
        if (length > capacity_) return E_INVALIDARG;
        length_ = length;
        return S_OK;
    }
    DWORD GetCapacity() override { return capacity_; }
    BYTE* GetData() override { return bytes_.get(); }
    HRESULT Write(const void* data, DWORD length) override {
        if (length > capacity_) return E_OUTOFMEMORY;
        if (length > 0) std::memcpy(bytes_.get(), data, length);
        length_ = length;
        return S_OK;
    }
    HRESULT Append(const void* data, DWORD length) override {
        if (length > capacity_ - length_) return E_OUTOFMEMORY;
        if (length > 0) std::memcpy(bytes_.get() + length_, data, length);
        length_ += length;
        return S_OK;
    }

private:
    ~HeapMsgBuffer() = default;

    std::unique_ptr<BYTE[]> bytes_;
    DWORD capacity_;
    DWORD length_ = 0;
    WORD tag_ = 0;
    std::atomic<ULONG> refs_{1};
    std::atomic<int>* live_;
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
        ++allocations_;
        if (failAfter_ == 0) return nullptr;
        if (failAfter_ > 0) --failAfter_;
        return new HeapMsgBuffer(capacity, &live_);
    }

    // The next `count` allocations succeed, the ones after fail; -1 never fails.
    void FailAfter(int count) { failAfter_ = count; }
    int Live() const { return live_.load(); }
    int Allocations() const { return allocations_; }

private:
    std::atomic<int> live_{0};
    int allocations_ = 0;
    int failAfter_ = -1;
};
