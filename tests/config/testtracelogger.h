// A component factory whose trace-logger manager makes loggers that keep their
// records in memory, for checking what the core writes to its trace logger.
// Understands the conversions the core uses: %d %u %s (UTF-16) %hs (UTF-8).
#pragma once

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include "base/textconv.h"
#include "config/coretrace.h"
#include "nexel32/itracelogger.h"

// Hands out one logger that is a member of the factory, so the factory must outlive every pointer
// it gave away. Records from all modules collect in one list in the order they were written.
class TestTraceFactory final : public ITraceLoggerManager {
public:
    struct Record {
        std::string module;
        int level;
        std::string text;
    };

    TestTraceFactory() = default;
    TestTraceFactory(const TestTraceFactory&) = delete;
    TestTraceFactory& operator=(const TestTraceFactory&) = delete;

    // Returns a copy made under the lock, so a caller can walk it while other threads go on
    // writing.
    std::vector<Record> Records() {
        std::lock_guard<std::mutex> lock(m_mu);
        return m_records;
    }
    // The texts of the records, one a line.
    std::string AllText() {
        std::string all;
        // The loop runs over that copy and the lock is already released, so writers are not held
        // up while the text is joined.
        for (const Record& r : Records()) all += r.text + "\n";
        return all;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mu);
        m_records.clear();
    }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_ITraceLoggerManager) {
            *out = static_cast<ITraceLoggerManager*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the object's owner decides its lifetime. Release never deletes,
    // and extra calls change nothing.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    // Each call renames the one shared logger and sets its level. Records written through an
    // earlier pointer then carry the newest module name, while those already kept stay as they
    // were.
    HRESULT CreateLogger(const char16_t* name, int recordLevel, int /*moduleLevel*/, ITraceLogger** out) override {
        m_logger.m_owner = this;
        m_logger.m_module = Utf8(name);
        m_logger.m_level = recordLevel;
        *out = &m_logger;
        return S_OK;
    }
    HRESULT CreateLoggerEx(const char16_t* name, int recordLevel, int moduleLevel, int, ITraceLogger** out) override {
        return CreateLogger(name, recordLevel, moduleLevel, out);
    }

private:
    static std::string Utf8(const char16_t* text) {
        if (text == nullptr) return "(null)";
        // One UTF-16 unit becomes at most 3 UTF-8 bytes, and a surrogate pair takes 4 for its two
        // units. The 2 extra bytes leave room for the terminator, even for empty text.
        std::vector<char> buffer(3 * static_cast<size_t>(WideLength(text)) + 2);
        return WideToUtf8(text, buffer.data(), static_cast<int>(buffer.size())) ? buffer.data() : "<bad text>";
    }

    // Each branch must take exactly the argument type its conversion stands for, since a wrong
    // type would shift every later argument.
    static std::string Format(const char16_t* format, va_list args) {
        std::string out;
        for (const char16_t* p = format; *p != 0; ++p) {
            if (*p != u'%') {
                out += static_cast<char>(*p);  // the core's formats are ASCII
            } else if (p[1] == u'h' && p[2] == u's') {
                // The loop's own step passes the third character of "%hs".
                p += 2;
                const char* text = va_arg(args, const char*);
                out += text != nullptr ? text : "(null)";
            } else if (p[1] == u's') {
                ++p;
                out += Utf8(va_arg(args, const char16_t*));
            } else if (p[1] == u'd') {
                ++p;
                out += std::to_string(va_arg(args, int));
            } else if (p[1] == u'u') {
                ++p;
                out += std::to_string(va_arg(args, unsigned));
            } else {
                // A "%%" gives one sign. Another conversion, say "%x", comes out as plain text and
                // takes no argument, so it needs a branch of its own before the core may use it.
                out += '%';
                if (p[1] == u'%') ++p;
            }
        }
        return out;
    }

    class Logger final : public ITraceLogger {
    public:
        HRESULT QueryInterface(REFIID, void** out) override {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
        void Write(const char* format, ...) override {
            va_list args;
            va_start(args, format);
            WriteV(format, args);
            va_end(args);
        }
        // Narrow formats are kept unformatted, and the prefix lets a test tell them from the
        // UTF-16 ones.
        void WriteV(const char* format, va_list) override { Keep(std::string("narrow: ") + format); }
        void Write(const char16_t* format, ...) override {
            va_list args;
            va_start(args, format);
            WriteV(format, args);
            va_end(args);
        }
        void WriteV(const char16_t* format, va_list args) override {
            va_list copy;
            // Where va_list is an array type, Format would advance the caller's list. Working on a
            // copy leaves it where it was.
            va_copy(copy, args);
            Keep(Format(format, copy));
            va_end(copy);
        }

        // Null until CreateLogger runs, and Keep needs it for the lock and the list.
        TestTraceFactory* m_owner = nullptr;
        std::string m_module;
        int m_level = 0;

    private:
        void Keep(const std::string& text) {
            std::lock_guard<std::mutex> lock(m_owner->m_mu);
            m_owner->m_records.push_back({m_module, m_level, text});
        }
    };

    std::mutex m_mu;
    std::vector<Record> m_records;
    Logger m_logger;
};

// Keeps the core's trace logger on a test factory for the scope's lifetime.
class ScopedCoreTrace {
public:
    ScopedCoreTrace() { m_result = CreateCoreTraceLogger(&m_factory); }
    // The destructor's body runs before the members are destroyed, so the core lets go of the
    // logger while the factory still exists.
    ~ScopedCoreTrace() { ReleaseCoreTraceLogger(); }
    ScopedCoreTrace(const ScopedCoreTrace&) = delete;
    ScopedCoreTrace& operator=(const ScopedCoreTrace&) = delete;

    // Worth asserting first: if creation failed, an empty record list proves nothing.
    HRESULT Result() const { return m_result; }
    TestTraceFactory& Factory() { return m_factory; }

private:
    TestTraceFactory m_factory;
    HRESULT m_result = E_FAIL;
};
