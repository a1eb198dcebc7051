// A room-list entry straight into the documents service: any bytes as a
// WFILELISTITEM (names without terminator, lone surrogates, any kind). The
// title announced stays within the two fields, nothing is written to disk.
#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../support/quietcoreapp.h"
#include "panels/qml/docimpl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietCoreApp("fuzz_doc_entry");
    WFILELISTITEM item{};
    // The empty input comes as a null pointer, which memcpy may not take even for no bytes.
    if (size != 0) std::memcpy(&item, data, size < sizeof item ? size : sizeof item);
    DocImpl doc;
    int longest = 0;
    QObject::connect(&doc, &DocImpl::addFile, [&](QString title, time_t, QString size, GUID) {
        longest = title.size();
        if (size.isEmpty()) std::abort();
    });
    doc.OnFileAdded(&item);
    // Each UTF-16 unit of a field gives at most one unit of the title (U+FFFD
    // for a lone surrogate), plus the dot.
    if (longest > 64 + 1 + 16) std::abort();
    return 0;
}
