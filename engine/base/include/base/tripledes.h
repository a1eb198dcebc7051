// DES and Triple DES in ECB blocks over caller-owned contexts. The block
// cipher itself is Nettle's; the key forms, the zero padding and the
// buffer rule are ours, because the stored login passwords depend on them.
#pragma once

#include <nettle/des.h>

#include <cstdint>

// Single DES. Nettle deciphers with the same schedule run backwards, so one
// schedule serves both directions.
struct DesContext {
    struct des_ctx schedule;
};

// EDE Triple DES: encipher with K1, decipher with K2, encipher with K3 (K3 is
// K1 for the two-key form); deciphering runs the inverse sequence.
struct TripleDesContext {
    struct des3_ctx schedule;
};

// Parity bits are ignored; weak keys are accepted. Both return 0.
int TripleDesSetKey2(TripleDesContext* ctx, const unsigned char k1[8], const unsigned char k2[8]);
int TripleDesSetKey3(TripleDesContext* ctx, const unsigned char k1[8], const unsigned char k2[8],
                     const unsigned char k3[8]);

void TripleDesEncryptBlock(const TripleDesContext* ctx, const unsigned char in[8], unsigned char out[8]);
void TripleDesDecryptBlock(const TripleDesContext* ctx, const unsigned char in[8], unsigned char out[8]);

// ECB over n bytes, the last block padded with zero bytes. *outLength is the
// number of bytes written (8 per block); `out` must hold 8 * ((n + 7) / 8).
// Returns (n + 7) / 8 when n <= 0 (nothing is written), else 8.
int TripleDesEncryptBuffer(const TripleDesContext* ctx, const unsigned char* data, int n, unsigned char* out,
                           int* outLength);
int TripleDesDecryptBuffer(const TripleDesContext* ctx, const unsigned char* data, int n, unsigned char* out,
                           int* outLength);

int DesSetKeyBoth(DesContext* ctx, const unsigned char key[8]);
void DesEncryptBlock(const DesContext* ctx, const unsigned char in[8], unsigned char out[8]);
void DesDecryptBlock(const DesContext* ctx, const unsigned char in[8], unsigned char out[8]);

// The DES key schedule as 16 round-key pairs; returns 0.
int DesSetKey(uint32_t roundKeys[32], const unsigned char key[8]);
