// Throughput of the digests and ciphers, and reading a 1 MB data file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/blowfishcipher.h"
#include "base/fileencrypt.h"
#include "base/md5digest.h"
#include "base/randomgenerator.h"
#include "base/rsa.h"
#include "base/tripledes.h"

namespace {

// 1,048,576 bytes, a whole number of the 8-byte blocks that Triple DES and Blowfish work on.
constexpr size_t kBufferSize = 1 << 20;

std::vector<unsigned char> Buffer() {
    std::vector<unsigned char> data(kBufferSize);
    // The conversion keeps the low 8 bits, giving 7, 138, 13 and so on. As 131 is odd, each run of
    // 256 bytes holds every value once, and every benchmark gets identical input.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 131 + 7);
    return data;
}

void BM_Md5(benchmark::State& state) {
    const auto data = Buffer();
    unsigned char digest[16];
    for (auto _ : state) {
        MD5Digest(data.data(), static_cast<int>(data.size()), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Md5);

void BM_TripleDesEncrypt(benchmark::State& state) {
    const auto data = Buffer();
    std::vector<unsigned char> out(data.size());
    TripleDesContext ctx;
    const unsigned char k1[8] = {1, 2, 3, 4, 5, 6, 7, 8}, k2[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    // The key is set up once, ahead of the loop, so the figure covers bulk encryption alone.
    TripleDesSetKey2(&ctx, k1, k2);
    int outLength = 0;
    for (auto _ : state) {
        TripleDesEncryptBuffer(&ctx, data.data(), static_cast<int>(data.size()), out.data(), &outLength);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_TripleDesEncrypt);

void BM_BlowfishEcb(benchmark::State& state) {
    const auto data = Buffer();
    std::vector<unsigned char> out(data.size());
    const std::string key(64, 'A');
    // The count passed here must agree with the length of the key string above.
    BlowfishCipher cipher(reinterpret_cast<const unsigned char*>(key.data()), 64, nullptr);
    for (auto _ : state) {
        cipher.Encrypt(data.data(), out.data(), static_cast<unsigned>(data.size()), BlowfishCipher::kModeECB);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_BlowfishEcb);

// A throw-away key pair and a 1 MB enciphered file, made once.
struct DataFile {
    // The key without its private exponent, which is all the timed reader gets; the file is
    // written with the full key.
    GRAINLIB::FileCipherKey publicKey;
    std::u16string path;
    // Stays false on every early return, which the benchmark reports as an error instead of timing
    // a missing file.
    bool ok = false;

    DataFile() {
        GRAINLIB::CRandomGenerator random;
        random.Stir(static_cast<uint32_t>(std::rand()));
        GRAINLIB::CRSA rsa;
        rsa.SetRandomGenerator(&random);
        int error = 0;
        // The key is derived only if the primes were found, and both calls must be given the same
        // public exponent, 0x11 (17).
        if (rsa.GeneratePrimes(1024, 0x11, nullptr, nullptr, &error) != 1 || rsa.MakeKeyFromPrimes(0x11, &error) != 1) {
            return;
        }
        // A 1024-bit number takes 256 hex digits, so 300 characters hold it with its terminator.
        char n[300], e[16], d[300];
        rsa.n().ToHexString(n, sizeof(n));
        rsa.e().ToHexString(e, sizeof(e));
        rsa.d().ToHexString(d, sizeof(d));
        // Starts from the default key so that fields other than the three RSA numbers keep their
        // default values.
        GRAINLIB::FileCipherKey key = GRAINLIB::DefaultFileCipherKey();
        key.modulus = n;
        key.publicExponent = e;
        key.privateExponent = d;
        publicKey = key;
        publicKey.privateExponent.clear();

        const std::string plain = "/tmp/cipher_bench_plain.xml";
        const std::string target = "/tmp/cipher_bench.data";
        const auto data = Buffer();
        std::FILE* f = std::fopen(plain.c_str(), "wb");
        if (f == nullptr) return;
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
        GRAINLIB::CFileEncrypt writer(key);
        // Widening byte by byte is correct only for ASCII, which both paths are. The destructor
        // narrows the path back in the same way.
        const std::u16string wideSource(plain.begin(), plain.end());
        path.assign(target.begin(), target.end());
        ok = writer.Encrypt(wideSource.c_str(), path.c_str(), nullptr, 0);
        std::remove(plain.c_str());
    }
    ~DataFile() {
        const std::string target(path.begin(), path.end());
        std::remove(target.c_str());
    }
};

void BM_DecryptDataFile1MB(benchmark::State& state) {
    // The library may call this function several times while settling the iteration count. The
    // static object makes the key pair and file on the first call only, outside the timed loop,
    // and deletes the file at program exit.
    static DataFile file;
    if (!file.ok) {
        state.SkipWithError("could not make the data file");
        return;
    }
    for (auto _ : state) {
        // Constructed in every iteration, so the cost of setting up a reader is part of the
        // measured time.
        GRAINLIB::CFileEncrypt reader(file.publicKey);
        char* out = nullptr;
        const unsigned size = reader.DecryptToMemory(file.path.c_str(), &out, nullptr, 0);
        benchmark::DoNotOptimize(out);
        // The buffer belongs to the caller and is released in each iteration. If none was handed
        // out, the pointer is still null and free does nothing.
        std::free(out);
        if (size != kBufferSize) {
            state.SkipWithError("data file did not read back");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBufferSize));
}
BENCHMARK(BM_DecryptDataFile1MB)->Unit(benchmark::kMillisecond);

}  // namespace
