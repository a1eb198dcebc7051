/*
 * Wraps a library MD5 in init, update and final calls, and builds on them one-shot helpers for a
 * raw digest, hex text and a 32-bit fold. Finishing wipes the context, so it must pass through
 * MD5Init again before it hashes anything else.
 */
#include "base/md5digest.h"

#include <cstdio>
#include <cstring>

#include "base/textconv.h"

void MD5Init(MD5Context* ctx) { md5_init(&ctx->state); }

void MD5Update(MD5Context* ctx, const void* data, unsigned length) {
    md5_update(&ctx->state, length, static_cast<const uint8_t*>(data));
}

void MD5Final(unsigned char digest[16], MD5Context* ctx) {
    md5_digest(&ctx->state, MD5_DIGEST_SIZE, digest);
    std::memset(ctx, 0, sizeof(*ctx));
}

std::string MD5HexString(const char* text) {
    unsigned char digest[16];
    MD5Digest(text == nullptr ? "" : text, text == nullptr ? 0 : static_cast<int>(std::strlen(text)), digest);
    return BytesToHex(digest, sizeof(digest), false);
}

void MD5Digest(const void* data, int length, unsigned char digest[16]) {
    MD5Context ctx;
    MD5Init(&ctx);
    // Zero and negative lengths both give the digest of empty input, and data is then never read.
    if (length > 0) {
        MD5Update(&ctx, data, static_cast<unsigned>(length));
    }
    MD5Final(digest, &ctx);
}

uint32_t MD5Fold32(MD5Context* ctx) {
    unsigned char digest[16];
    MD5Final(digest, ctx);
    // XORs the digest's four little-endian words together.
    uint32_t folded = 0;
    for (int w = 0; w < 4; ++w) {
        folded ^= static_cast<uint32_t>(digest[4 * w]) | static_cast<uint32_t>(digest[4 * w + 1]) << 8 |
                  static_cast<uint32_t>(digest[4 * w + 2]) << 16 | static_cast<uint32_t>(digest[4 * w + 3]) << 24;
    }
    return folded;
}
