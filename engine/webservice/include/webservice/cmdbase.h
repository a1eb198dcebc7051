// CCMDBase: one call of one plService operation. A caller fills a command on
// its stack and posts it; the worker queues a Clone, which owns copies of the
// request texts, so the caller's command may go as soon as the post returns.
// A command is used by one thread at a time.
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

class plServiceHttpBindingProxy;

class CCMDBase {
public:
    CCMDBase() = default;
    virtual ~CCMDBase() = default;
    CCMDBase(const CCMDBase&) = delete;
    CCMDBase& operator=(const CCMDBase&) = delete;

    // Performs the call on the proxy; -1 for a null proxy (and for a bare base).
    virtual int SendReq(plServiceHttpBindingProxy* proxy);
    // An independent copy with its own texts and an empty reply; null for a
    // bare base, which cannot be queued.
    virtual std::unique_ptr<CCMDBase> Clone() const;

    int m_nCmdType = 0;
    int m_bClone = 0;

protected:
    explicit CCMDBase(int type) : m_nCmdType(type) {}
    // Copies a text into storage this command owns; null and empty give null.
    char* CopyCmdString(const char* source);

    // The queued copy of a command: the named request fields are copied in
    // order, texts into the copy's own storage, everything else by value.
    template <typename Cmd, typename Req, typename... Types>
    static std::unique_ptr<CCMDBase> CloneRequest(const Cmd& source, Types Req::*... fields) {
        auto clone = std::make_unique<Cmd>();
        (clone->CopyRequestField(clone->m_req.*fields, source.m_req.*fields), ...);
        clone->m_bClone = 1;
        return clone;
    }

private:
    template <typename T>
    void CopyRequestField(T& target, const T& source) {
        if constexpr (std::is_same_v<T, char*>) {
            target = CopyCmdString(source);
        } else {
            target = source;
        }
    }

    std::vector<std::unique_ptr<char[]>> m_ownedTexts;
};
