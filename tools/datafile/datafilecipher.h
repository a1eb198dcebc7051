// The data-file tool: key files, key generation and enciphering plain data
// files into the client's enciphered data-file form.
//
// Key file: the text form of base/filekeytext.h. Here the private exponent is
// required; every other entry absent takes the client's built-in value.
// The private exponent is a secret: key files are written readable by their
// owner only and belong outside the source tree.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "base/fileencrypt.h"

namespace datafile {

// Fills *key from a key file's text, starting from the client's built-in
// public half, and checks that the private exponent matches the modulus and
// public exponent.
bool ParseKeyText(const std::string& text, GRAINLIB::FileCipherKey* key, std::string* error);
bool ReadKeyFile(const std::string& path, GRAINLIB::FileCipherKey* key, std::string* error);
std::string FormatKeyText(const GRAINLIB::FileCipherKey& key);
// Writes a new key file (mode 0600); an existing file is never overwritten.
bool WriteKeyFile(const std::string& path, const GRAINLIB::FileCipherKey& key, std::string* error);

// Checks that the private exponent opens with the public half.
bool CheckKeyPair(const GRAINLIB::FileCipherKey& key, std::string* error);

// A new 1024-bit key pair with public exponent 0x11 and the built-in masks,
// its primes drawn from the system's random device.
bool GenerateKey(GRAINLIB::FileCipherKey* key, std::string* error);

// Enciphers `source` into `target` (the same path works in place) and reads
// the result back with the public half to make sure the client can.
bool EncipherDataFile(const std::string& source, const std::string& target, const GRAINLIB::FileCipherKey& key,
                      std::string* error);

// The command line; returns the process exit code.
//   encipher (--key-file FILE | --private-exponent HEX) INPUT OUTPUT
//   genkey KEYFILE
int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace datafile
