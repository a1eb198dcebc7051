// The component base: reference counting, aggregation and the live-object count.
#include "sdk/frameunknown.h"

#include <gtest/gtest.h>

namespace {

// Exercises CFrameUnknown through a small component, CPart, both alone and inside Outer, which
// aggregates it. A part has two sets of IUnknown methods: the non-delegating ones act on the part
// itself, the plain ones go to its owner, which is the outer object when there is one. The tests
// check returned reference counts, destructor runs, and the live-object count against its value at
// the start.
constexpr IID IID_IPart = {0x0A0B0C0D, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

// Differs from IID_IPart only in the first field, and CPart does not offer it.
constexpr IID IID_Other = {0x0A0B0C0E, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

struct IPart : public IUnknown {
    virtual int Id() = 0;
};

int g_destroyed = 0;

class CPart : public IPart, public FRAMEWORKSDK::CFrameUnknown {
public:
    CPart(IUnknown* outer, bool touchSelfInDestructor)
        : CFrameUnknown(u"Part", outer, nullptr), m_touchSelf(touchSelfInDestructor) {}
    ~CPart() override {
        ++g_destroyed;
        if (m_touchSelf) {
            // Components may take and give back references to themselves while
            // they are torn down.
            IUnknown* self = nullptr;
            // The count rises and falls twice during destruction; the base must not take either
            // fall as a new last release, or the destructor would run again.
            NonDelegatingQueryInterface(IID_IUnknown, reinterpret_cast<void**>(&self));
            self->Release();
            AddRef();
            Release();
        }
    }
    FRAME_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override {
        if (out != nullptr && iid == IID_IPart) return GetInterface(static_cast<IPart*>(this), out);
        return CFrameUnknown::NonDelegatingQueryInterface(iid, out);
    }
    int Id() override { return 7; }

private:
    bool m_touchSelf;
};

// An outer object that aggregates a CPart.
class Outer final : public IUnknown {
public:
    Outer() {
        auto* part = new CPart(this, false);
        m_inner = part->GetNonDelegatingUnknown();
        // A new part starts at 0. This reference is on the part itself; one taken through the
        // plain AddRef would count on the outer object and keep it alive for good.
        m_inner->AddRef();
    }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        // A query for IUnknown has to give the outer object, also when made through the part, so
        // that both share one identity.
        if (iid == IID_IUnknown) {
            *out = this;
            AddRef();
            return S_OK;
        }
        return m_inner->QueryInterface(iid, out);
    }
    ULONG AddRef() override { return ++m_ref; }
    ULONG Release() override {
        // Kept in a local because m_ref is gone after the delete.
        ULONG n = --m_ref;
        if (n == 0) {
            m_inner->Release();
            delete this;
        }
        return n;
    }
    ULONG refs() const { return m_ref; }

private:
    ~Outer() = default;
    ULONG m_ref = 1;
    IUnknown* m_inner = nullptr;
};

TEST(FrameUnknownTest, CountsAndQueries) {
    LONG base = FRAMEWORKSDK::LiveObjectCount();
    auto* part = new CPart(nullptr, false);
    EXPECT_EQ(base + 1, FRAMEWORKSDK::LiveObjectCount());
    EXPECT_EQ(part->GetNonDelegatingUnknown(), part->GetOwner());
    EXPECT_EQ(1u, part->NonDelegatingAddRef());

    void* out = nullptr;
    EXPECT_EQ(E_POINTER, part->NonDelegatingQueryInterface(IID_IPart, nullptr));
    // A non-null start value shows that a refused query clears the pointer.
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, part->QueryInterface(IID_Other, &out));
    EXPECT_EQ(nullptr, out);
    ASSERT_EQ(S_OK, part->QueryInterface(IID_IPart, &out));
    EXPECT_EQ(7, static_cast<IPart*>(out)->Id());
    EXPECT_EQ(1u, static_cast<IPart*>(out)->Release());

    g_destroyed = 0;
    EXPECT_EQ(0u, part->Release());
    EXPECT_EQ(1, g_destroyed);
    EXPECT_EQ(base, FRAMEWORKSDK::LiveObjectCount());
}

TEST(FrameUnknownTest, LastReleaseDeletesOnceEvenWhenTheDestructorUsesReferences) {
    LONG base = FRAMEWORKSDK::LiveObjectCount();
    g_destroyed = 0;
    auto* part = new CPart(nullptr, true);
    part->AddRef();
    part->AddRef();
    // Two references were taken from 0, so the first release leaves 1 and the second destroys the
    // part.
    EXPECT_EQ(1u, part->Release());
    EXPECT_EQ(0, g_destroyed);
    EXPECT_EQ(0u, part->Release());
    EXPECT_EQ(1, g_destroyed);
    EXPECT_EQ(base, FRAMEWORKSDK::LiveObjectCount());
}

TEST(FrameUnknownTest, AggregatedPartForwardsToItsOuter) {
    LONG base = FRAMEWORKSDK::LiveObjectCount();
    auto* outer = new Outer();
    IPart* part = nullptr;
    ASSERT_EQ(S_OK, outer->QueryInterface(IID_IPart, reinterpret_cast<void**>(&part)));
    // The reference was counted on the outer object.
    EXPECT_EQ(2u, outer->refs());
    IUnknown* back = nullptr;
    ASSERT_EQ(S_OK, part->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)));
    EXPECT_EQ(static_cast<IUnknown*>(outer), back);
    back->Release();
    part->Release();
    EXPECT_EQ(1u, outer->refs());
    // Outer does not derive from CFrameUnknown, so the one extra object is the inner part.
    EXPECT_EQ(base + 1, FRAMEWORKSDK::LiveObjectCount());
    outer->Release();
    EXPECT_EQ(base, FRAMEWORKSDK::LiveObjectCount());
}

}  // namespace
