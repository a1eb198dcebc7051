/*
 * Supplies the bare command's failing defaults and the storage that keeps copied request texts
 * alive.
 */
#include "webservice/cmdbase.h"

#include <cstring>

int CCMDBase::SendReq(plServiceHttpBindingProxy*) { return -1; }

std::unique_ptr<CCMDBase> CCMDBase::Clone() const { return nullptr; }

char* CCMDBase::CopyCmdString(const char* source) {
    if (source == nullptr || source[0] == '\0') return nullptr;
    const size_t length = std::strlen(source);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), source, length + 1);
    // Taken before the move; the characters stay put even when the vector grows.
    char* text = copy.get();
    m_ownedTexts.push_back(std::move(copy));
    return text;
}
