// The text form of data-file key material, shared by the client (which reads
// the public half from a key file named by a setting) and the build-time
// data-file tool (which also needs the private exponent).
//
// Text lines "name=value", blank lines and lines starting with '#' skipped:
//   modulus=<hex>            the RSA modulus, 512 bits or more
//   public-exponent=<hex>    small, odd, 3 or more
//   private-exponent=<hex>   only where files are enciphered
//   size-mask=<hex>          at most 8 digits
//   key-text-mask=<hex>      at most 2 digits, never the code of a hex digit
// Entries absent from the text keep the values of the base key given to the
// parser. Error texts never carry a value from the key text.
#pragma once

#include <string>
#include <string_view>

#include "base/fileencrypt.h"

namespace GRAINLIB {

// Fills *key from `text`, starting from `base`. Checks every entry's form and
// the public half's numbers (not that a private exponent belongs to them).
// On failure *key is untouched and *error says which line and entry.
bool ParseFileKeyText(std::string_view text, const FileCipherKey& base, FileCipherKey* key, std::string* error);

// The whole content of a key file into *text; false with a reason when the
// file is missing, not a regular file or larger than a key file can be.
bool ReadFileKeyText(const std::string& path, std::string* text, std::string* error);

// For the client: the public half from a key file. The modulus and public
// exponent must both be in the file (the masks default to the built-in ones);
// a private exponent in it is dropped.
bool ReadPublicFileKey(const std::string& path, FileCipherKey* key, std::string* error);

}  // namespace GRAINLIB
