// A Google-shaped contacts feed as the service answers it.
#include <QSet>
#include <cstddef>
#include <cstdint>
#include <string>

#include "contacts/addressbookreader.h"

// Hands the input to readGoogleFeed as one response body and traps if a returned contact has an
// empty or overlong address, the user's own address in any letter case, or an address already
// returned.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    static const QString own = QStringLiteral("me@demo.velmora.test");
    const AddressBookReader::GoogleFeed feed = AddressBookReader::readGoogleFeed(body, own);
    QSet<QString> seen;
    for (const Im::FriendImportInfo& e : feed.contacts) {
        if (e.email.isEmpty() || e.email.size() > AddressBookReader::kMaxAddressLength) __builtin_trap();
        if (e.email.compare(own, Qt::CaseInsensitive) == 0) __builtin_trap();
        // Compared exactly, so addresses differing only in case would both pass.
        if (seen.contains(e.email)) __builtin_trap();
        seen.insert(e.email);
    }
    return 0;
}
