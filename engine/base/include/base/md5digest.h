// MD5 (RFC 1321) through Nettle, in the call forms the library uses.
#pragma once

#include <nettle/md5.h>

#include <cstdint>
#include <string>

struct MD5Context {
    struct md5_ctx state;
};

void MD5Init(MD5Context* ctx);
void MD5Update(MD5Context* ctx, const void* data, unsigned length);
// Writes the 16-byte digest and clears the context.
void MD5Final(unsigned char digest[16], MD5Context* ctx);

// 32 lower-case hexadecimal digits of the digest of the text without its NUL
// (a null text counts as empty).
std::string MD5HexString(const char* text);
void MD5Digest(const void* data, int length, unsigned char digest[16]);
// Finishes the context and returns the XOR of the digest's four
// little-endian 32-bit words.
uint32_t MD5Fold32(MD5Context* ctx);
