// Outlook-shaped contacts pages as the service answers them: the input is
// split at the first NUL into two pages of one import.
#include <QMutex>
#include <QSet>
#include <cstddef>
#include <cstdint>
#include <string>

#include "contacts/addressbookreader.h"

// Reads both pages with one shared seen set, as successive pages of an import, and traps on an
// empty, overlong, own or repeated address. A repeat counts across the pages too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string all(reinterpret_cast<const char*>(data), size);
    const size_t cut = all.find('\0');
    // Without a NUL the first page takes everything and the second is read as an empty body; later
    // NULs stay in the second page.
    const std::string pages[] = {all.substr(0, cut), cut == std::string::npos ? std::string() : all.substr(cut + 1)};
    static const QString own = QStringLiteral("me@demo.velmora.test");
    QSet<QString> seen;
    QMutex mutex;
    // Kept apart from seen, which the reader is given, so the check does not rely on the reader's
    // own record.
    QSet<QString> taken;
    for (const std::string& body : pages) {
        const AddressBookReader::OutlookPage page = AddressBookReader::readOutlookPage(body, own, &seen, &mutex);
        if (page.contacts.size() > 0 && page.contactCount == 0) __builtin_trap();
        for (const Im::FriendImportInfo& e : page.contacts) {
            if (e.email.isEmpty() || e.email.size() > AddressBookReader::kMaxAddressLength) __builtin_trap();
            if (e.email.compare(own, Qt::CaseInsensitive) == 0) __builtin_trap();
            if (taken.contains(e.email)) __builtin_trap();
            taken.insert(e.email);
        }
    }
    return 0;
}
