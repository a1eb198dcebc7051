// Parses arbitrary bytes as the text of a data-file key file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/filekeytext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input's own block, exactly its size (libFuzzer and the replay
    // driver both allocate it so): a read past its end is caught every time.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    GRAINLIB::FileCipherKey base = GRAINLIB::DefaultFileCipherKey();
    base.modulus.clear();
    base.publicExponent.clear();
    GRAINLIB::FileCipherKey key;
    std::string error;
    if (GRAINLIB::ParseFileKeyText(text, base, &key, &error)) {
        // A key that parses has the numbers the cipher will use.
        if (key.modulus.empty() || key.publicExponent.empty() || !error.empty()) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
