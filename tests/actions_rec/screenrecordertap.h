// The host's real screen recorder behind a tap that keeps what the recorder
// handed it (the start block and every audio byte), so that tests see both
// the hand-over and the file the real component writes.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "medley/recorderinterfaces.h"
#include "nexel32/icomponentfactory.h"

// Stands between the code under test and the host's screen recorder, keeping a copy of the start
// block and the audio while passing every call on. TapFactory takes the host factory's place: it
// wraps each screen recorder it creates in a tap and leaves other components alone. A test then
// reads the newest tap through Last(), even after the recorder has let go of it. The copies are
// guarded by a lock, so they can be read while audio is still coming in.
class ScreenRecorderTap final : public IScreenRecorder {
public:
    // Takes over the caller's reference to the real recorder, which the last Release gives back.
    explicit ScreenRecorderTap(IScreenRecorder* real) : m_real(real) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid != IID_IScreenRecorder && iid != IID_IUnknown) return m_real->QueryInterface(iid, out);
        AddRef();
        *out = static_cast<IScreenRecorder*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        // The count is kept in a local because the object may be gone by the return.
        const ULONG left = --m_refs;
        if (left == 0) {
            m_real->Release();
            delete this;
        }
        return left;
    }

    HRESULT StartRecord(const BYTE* startBlock, const char16_t* path) override {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // A new start replaces the earlier block, while the audio goes on growing. The lock
            // ends before the real recorder is called, so a slow start does not block a reader.
            if (startBlock) m_block.assign(startBlock, startBlock + SCREEN_RECORDER_START_BLOCK_SIZE);
        }
        return m_real->StartRecord(startBlock, path);
    }
    HRESULT StopRecord() override { return m_real->StopRecord(); }
    HRESULT PauseRecord(BOOL pause) override { return m_real->PauseRecord(pause); }
    HRESULT WriteAudio(const BYTE* data, DWORD length) override {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (data) m_audio.insert(m_audio.end(), data, data + length);
        }
        return m_real->WriteAudio(data, length);
    }
    DWORD GetRecordSeconds() override { return m_real->GetRecordSeconds(); }

    std::vector<BYTE> Block() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_block;
    }
    std::vector<BYTE> Audio() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_audio;
    }

private:
    // Private, so a tap can only be destroyed through Release, not by a stray delete or as a local
    // variable.
    ~ScreenRecorderTap() = default;

    IScreenRecorder* m_real;
    std::atomic<ULONG> m_refs{1};
    std::mutex m_lock;
    std::vector<BYTE> m_block;
    std::vector<BYTE> m_audio;
};

// Hands out every component of the host, the screen recorder behind a tap;
// Last() is the newest tap (held until the factory goes).
class TapFactory : public IComponentFactory {
public:
    explicit TapFactory(IComponentFactory* host) : m_host(host) {}
    ~TapFactory() {
        // Gives back the reference the factory took for itself.
        for (ScreenRecorderTap* tap : m_taps) tap->Release();
    }

    HRESULT QueryInterface(REFIID iid, void** out) override { return m_host->QueryInterface(iid, out); }
    // The test owns the factory directly, so counting has no effect on its lifetime.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CreateComponent(REFCLSID clsid, REFIID iid, IUnknown* outer, void** out) override {
        if (clsid != CLSID_ScreenRecorder || iid != IID_IScreenRecorder)
            return m_host->CreateComponent(clsid, iid, outer, out);
        IScreenRecorder* real = nullptr;
        const HRESULT hr = m_host->CreateComponent(clsid, iid, outer, reinterpret_cast<void**>(&real));
        // Success without an object is turned into E_FAIL, so a tap always has a recorder behind
        // it.
        if (FAILED(hr) || !real) return FAILED(hr) ? hr : E_FAIL;
        auto* tap = new ScreenRecorderTap(real);
        // The tap is born with one reference, which goes to the caller; this second one keeps it
        // alive for Last().
        tap->AddRef();
        m_taps.push_back(tap);
        *out = static_cast<IScreenRecorder*>(tap);
        return S_OK;
    }

    ScreenRecorderTap* Last() const { return m_taps.empty() ? nullptr : m_taps.back(); }

private:
    IComponentFactory* m_host;
    std::vector<ScreenRecorderTap*> m_taps;
};
