// Owning pointer to a reference-counted interface.
#pragma once

#include <utility>

namespace nexel32 {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller owns.
    explicit ComPtr(T* p) : m_p(p) {}
    ComPtr(const ComPtr& o) : m_p(o.m_p) {
        if (m_p != nullptr) m_p->AddRef();
    }
    ComPtr(ComPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    ComPtr& operator=(ComPtr o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~ComPtr() { Reset(); }

    void Reset() {
        if (m_p != nullptr) std::exchange(m_p, nullptr)->Release();
    }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // A new reference for the caller.
    T* AddRefGet() const {
        if (m_p != nullptr) m_p->AddRef();
        return m_p;
    }

private:
    T* m_p = nullptr;
};

}  // namespace nexel32
