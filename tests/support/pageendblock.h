// A text placed as a C string at the very end of readable memory, for tests
// and fuzz targets of readers that must never read past their input.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace support {

// The text as a C string at the very end of readable memory: its NUL is the
// last readable byte and the page after it is protected, so any read past the
// end faults at once, whether or not the code that reads is built with the
// address sanitizer (the system's TinyXML is not, so the sanitizer alone would
// miss its reads). The readers are given the text's size, without the NUL.
class PageEndBlock {
public:
    explicit PageEndBlock(const std::string& text) : m_size(text.size()) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        m_length = ((text.size() + page) / page + 1) * page;
        void* base = mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) return;
        m_base = static_cast<char*>(base);
        char* guard = m_base + m_length - page;
        if (mprotect(guard, page, PROT_NONE) != 0) return;
        m_data = guard - text.size() - 1;
        std::memcpy(m_data, text.c_str(), text.size() + 1);
    }
    ~PageEndBlock() {
        if (m_base != nullptr) munmap(m_base, m_length);
    }
    PageEndBlock(const PageEndBlock&) = delete;
    PageEndBlock& operator=(const PageEndBlock&) = delete;

    // Null when the block could not be made.
    const char* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    char* m_base = nullptr;
    char* m_data = nullptr;
    size_t m_length = 0;
    size_t m_size = 0;
};

}  // namespace support
