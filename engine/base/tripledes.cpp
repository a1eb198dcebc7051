/*
 * Adapts Nettle's DES and triple DES to a key, block and buffer interface. A context must be keyed
 * before a block or buffer call uses its schedule. The buffer calls share ProcessBuffer, which
 * handles each 8-byte block on its own, with no chaining between blocks.
 */
#include "base/tripledes.h"

#include <cstring>

int TripleDesSetKey2(TripleDesContext* ctx, const unsigned char k1[8], const unsigned char k2[8]) {
    // Two-key form: k1 serves as both the first and the third key.
    return TripleDesSetKey3(ctx, k1, k2, k1);
}

int TripleDesSetKey3(TripleDesContext* ctx, const unsigned char k1[8], const unsigned char k2[8],
                     const unsigned char k3[8]) {
    // Nettle reports weak keys but keys the context all the same; the stored
    // passwords were written without that check, so it is not applied.
    des_set_key(&ctx->schedule.des[0], k1);
    des_set_key(&ctx->schedule.des[1], k2);
    des_set_key(&ctx->schedule.des[2], k3);
    return 0;
}

void TripleDesEncryptBlock(const TripleDesContext* ctx, const unsigned char in[8], unsigned char out[8]) {
    // Nettle takes the destination before the source, the reverse of this interface.
    des3_encrypt(&ctx->schedule, DES_BLOCK_SIZE, out, in);
}

void TripleDesDecryptBlock(const TripleDesContext* ctx, const unsigned char in[8], unsigned char out[8]) {
    des3_decrypt(&ctx->schedule, DES_BLOCK_SIZE, out, in);
}

namespace {

template <typename BlockFn>
int ProcessBuffer(const TripleDesContext* ctx, const unsigned char* data, int n, unsigned char* out, int* outLength,
                  BlockFn block) {
    *outLength = 0;
    // Rounds up, so 13 bytes make 2 blocks and out needs room for 16.
    const int blocks = (n + 7) / 8;
    if (n <= 0) {
        return blocks;
    }
    for (int i = 0; i < blocks; ++i) {
        // Cleared for each block, so a short tail is padded with zeros. The original length is not
        // recorded: decrypting gives back the padded length.
        unsigned char in[8] = {};
        const int take = (n - i * 8) < 8 ? (n - i * 8) : 8;
        // Copying the input first lets out be the same buffer as data.
        std::memcpy(in, data + i * 8, static_cast<size_t>(take));
        block(ctx, in, out + i * 8);
        *outLength += 8;
    }
    // The result is 8 after any work, not the byte count; that is in *outLength.
    return 8;
}

}  // namespace

int TripleDesEncryptBuffer(const TripleDesContext* ctx, const unsigned char* data, int n, unsigned char* out,
                           int* outLength) {
    return ProcessBuffer(ctx, data, n, out, outLength, TripleDesEncryptBlock);
}

int TripleDesDecryptBuffer(const TripleDesContext* ctx, const unsigned char* data, int n, unsigned char* out,
                           int* outLength) {
    return ProcessBuffer(ctx, data, n, out, outLength, TripleDesDecryptBlock);
}

int DesSetKeyBoth(DesContext* ctx, const unsigned char key[8]) {
    des_set_key(&ctx->schedule, key);
    return 0;
}

void DesEncryptBlock(const DesContext* ctx, const unsigned char in[8], unsigned char out[8]) {
    des_encrypt(&ctx->schedule, DES_BLOCK_SIZE, out, in);
}

void DesDecryptBlock(const DesContext* ctx, const unsigned char in[8], unsigned char out[8]) {
    des_decrypt(&ctx->schedule, DES_BLOCK_SIZE, out, in);
}

int DesSetKey(uint32_t roundKeys[32], const unsigned char key[8]) {
    struct des_ctx schedule;
    des_set_key(&schedule, key);
    // The copy below relies on this layout: 32 words, 128 bytes, exactly filling roundKeys.
    static_assert(sizeof(schedule.key) == 32 * sizeof(uint32_t), "DES schedule is 16 round-key pairs");
    std::memcpy(roundKeys, schedule.key, sizeof(schedule.key));
    return 0;
}
