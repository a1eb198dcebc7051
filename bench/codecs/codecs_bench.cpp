// The software codecs against the bare libraries under them, at 640x360 and
// 1280x720: MPEG-4 encode and decode through Kvpixpipe (loaded by the host's
// loader, Corvalen beside it) against bare xvid_encore / xvid_decore with the
// same settings (goal <= 1.05x), and the converter from I420 to NV12, YUY2
// and RGB24 against the bare libyuv call (goal <= 1.1x). Repetitions of both
// sides run interleaved; after the runs the median time per frame of each
// side (CPU time) and their ratio are printed. For the MPEG-4 decode and
// I420 to RGB24 both sides then run once more in alternating cycles (see
// PairedMedians), which holds on a loaded machine.
#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <xvid.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../support/pairedruns.h"
#include "imgconverter.h"
#include "medley/codecmodule.h"
#include "velmora_test_paths.h"

namespace {

// Feeds synthetic pictures to the codec module and to the bare libraries, then prints the cost per
// frame of each side. Pictures supplies the encoders, and Stream turns the same pictures into one
// compressed sequence that both decoders read, so neither side gets easier input. Module and
// InitXvid each set up process-wide state once, on first use. The registered benchmarks run from
// main, which looks up their medians by name. It then runs the paired measurements, which time
// whole cycles themselves and do not pass through Google Benchmark's reporter.
constexpr int kQuality = 80;
// Serves as the picture count of a cycle, the key frame interval and the divisor in PairedMedians.
// These must agree: a cycle that handled another number of pictures would give a wrong time per
// picture.
constexpr int kFrames = 30;

// Gives 360 for 640 and 720 for 1280. The plane arithmetic below needs both sides even, since it
// takes each chroma plane as w * h / 4 bytes with rows of w / 2.
int Height(int w) { return w * 9 / 16; }

// Builds a tightly packed I420 picture: a luma gradient in the range 30 to 229, then flat U and V
// planes. Each step of t shifts the gradient by 4 levels, so successive pictures differ and the
// encoder has motion to search for. At 640x360 the planes take 230400, 57600 and 57600 bytes,
// 345600 in all.
std::vector<uint8_t> Picture(int w, int h, int t) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 3 / 2);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) p[r * w + c] = static_cast<uint8_t>((c * 3 + r * 2 + t * 4) % 200 + 30);
    std::memset(p.data() + w * h, 110, w * h / 4);
    std::memset(p.data() + w * h + w * h / 4, 140, w * h / 4);
    return p;
}

// Describes a picture without row padding. For 640x360 the image size is 345600 bytes at 12 bits
// and 691200 at 24 bits; callers allocate their buffers from biSizeImage, so it has to cover the
// whole picture.
BITMAPINFOHEADER Format(int w, int h, DWORD compression, int bits) {
    BITMAPINFOHEADER f{};
    f.biSize = sizeof(f);
    f.biWidth = w;
    f.biHeight = h;
    f.biBitCount = static_cast<WORD>(bits);
    f.biCompression = compression;
    f.biSizeImage = static_cast<DWORD>(w * h * bits / 8);
    return f;
}

// Loads the module on the first call and returns the same instance afterwards. A failed load ends
// the process, so callers can take a table from it without checking.
medley::CodecModule& Module() {
    static medley::CodecModule m;
    if (!m.loaded() && !m.Load(testpaths::BinDir("/codecs/Kvpixpipe.so"))) {
        std::fprintf(stderr, "cannot load Kvpixpipe: %s\n", m.error().c_str());
        std::exit(1);
    }
    return m;
}

// Must have run before other xvidcore calls. BareEncoder calls it, so whatever goes through Stream
// is covered as well, including the bare decoder; the flag makes repeated calls cheap.
void InitXvid() {
    static bool done = false;
    if (done) return;
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    done = true;
}

// The settings Corvalen uses for quality 80 at 30 frames per second.
void* BareEncoder(int w, int h) {
    InitXvid();
    xvid_enc_create_t c{};
    c.version = XVID_VERSION;
    c.profile = XVID_PROFILE_S_L6;
    c.width = w;
    c.height = h;
    // The frame rate is fbase / fincr, here 30 / 1.
    c.fincr = 1;
    c.fbase = 30;
    c.max_key_interval = kFrames;
    xvid_encore(nullptr, XVID_ENC_CREATE, &c, nullptr);
    return c.handle;
}

// Encodes one packed I420 picture at a fixed quantizer and returns xvid_encore's result: the
// number of bytes written, or a negative value on failure. The frame type stays zero, which leaves
// the choice between key and predicted frames to the encoder.
int BareEncode(void* enc, uint8_t* pic, int w, int h, uint8_t* out, int cap) {
    xvid_enc_frame_t f{};
    f.version = XVID_VERSION;
    f.input.csp = XVID_CSP_PLANAR;
    f.input.plane[0] = pic;
    // U starts right after the w * h luma bytes and V a quarter of that later, the layout Picture
    // writes.
    f.input.plane[1] = pic + w * h;
    f.input.plane[2] = pic + w * h + w * h / 4;
    f.input.stride[0] = w;
    f.input.stride[1] = f.input.stride[2] = w / 2;
    f.vop_flags = XVID_VOP_HALFPEL | XVID_VOP_INTER4V;
    f.motion = XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_HALFPELREFINE16 | XVID_ME_HALFPELREFINE8;
    // Maps quality to a quantizer in integer arithmetic: for 80 it is 2 + 20 * 29 / 100 = 2 + 5 =
    // 7. Quality 100 would give 2 and quality 0 would give 31, the coarsest MPEG-4 quantizer.
    f.quant = 2 + (100 - kQuality) * 29 / 100;
    f.bitstream = out;
    f.length = cap;
    return xvid_encore(enc, XVID_ENC_ENCODE, &f, nullptr);
}

std::vector<std::vector<uint8_t>> Pictures(int w) {
    std::vector<std::vector<uint8_t>> v;
    for (int t = 0; t < kFrames; ++t) v.push_back(Picture(w, Height(w), t));
    return v;
}

// Opening the encoder and drawing the pictures stay outside the timed loop. The loop walks the
// kFrames pictures round and round with one encoder, so its prediction state carries over from
// call to call, just as on the bare side.
void BM_Mpeg4Encode_Plugin(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = Height(w);
    const VCodecTable& t = Module().table(1);
    BITMAPINFOHEADER f = Format(w, h, MakeFourCC('I', '4', '2', '0'), 12);
    VEncParams p{};
    p.frameRate = 30;
    p.quality = kQuality;
    p.keyFrameInterval = kFrames;
    VCodecHandle enc = t._DllEncOpen(&p, &f);
    auto pics = Pictures(w);
    std::vector<uint8_t> out(f.biSizeImage);
    size_t i = 0;
    for (auto _ : state) {
        VCodecFrame fr{pics[i % kFrames].data(), static_cast<int32_t>(f.biSizeImage), out.data(), 0, false};
        benchmark::DoNotOptimize(t._DllEncode(enc, &fr));
        ++i;
    }
    t._DllEncClose(enc);
}

void BM_Mpeg4Encode_Bare(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = Height(w);
    void* enc = BareEncoder(w, h);
    auto pics = Pictures(w);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3 / 2);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            BareEncode(enc, pics[i % kFrames].data(), w, h, out.data(), static_cast<int>(out.size())));
        ++i;
    }
    xvid_encore(enc, XVID_ENC_DESTROY, nullptr, nullptr);
}

// Encodes one cycle with a fresh bare encoder, so the first entry is a key frame. That lets the
// decode loops jump from the last entry back to the first without a new decoder: the key frame
// needs no earlier picture.
std::vector<std::vector<uint8_t>> Stream(int w) {
    const int h = Height(w);
    void* enc = BareEncoder(w, h);
    auto pics = Pictures(w);
    std::vector<std::vector<uint8_t>> s;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    for (auto& p : pics) {
        const int n = BareEncode(enc, p.data(), w, h, out.data(), static_cast<int>(out.size()));
        // A negative result is stored as an empty entry, since it cannot serve as a length.
        s.emplace_back(out.begin(), out.begin() + std::max(n, 0));
    }
    xvid_encore(enc, XVID_ENC_DESTROY, nullptr, nullptr);
    return s;
}

// Decodes the output of the bare encoder, not of the module's own, so that both decode benchmarks
// work on data made in the same way. The stream is prepared before the timed loop.
void BM_Mpeg4Decode_Plugin(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = Height(w);
    const VCodecTable& t = Module().table(1);
    const auto stream = Stream(w);
    BITMAPINFOHEADER f = Format(w, h, MakeFourCC('I', '4', '2', '0'), 12);
    VCodecHandle dec = t._DllDecOpen(nullptr, &f);
    std::vector<uint8_t> out(f.biSizeImage);
    size_t i = 0;
    for (auto _ : state) {
        const auto& s = stream[i % kFrames];
        VCodecFrame fr{const_cast<uint8_t*>(s.data()), static_cast<int32_t>(s.size()), out.data(),
                       static_cast<int32_t>(out.size()), false};
        benchmark::DoNotOptimize(t._DllDecode(dec, &fr, 0));
        ++i;
    }
    t._DllDecClose(dec);
}

// One compressed frame through bare xvid_decore into an I420 picture.
void BareDecode(void* handle, const std::vector<uint8_t>& s, uint8_t* out, int w) {
    const uint8_t* p = s.data();
    int left = static_cast<int>(s.size());
    // One entry may hold stream headers before the picture. xvid_decore reports how many bytes it
    // used, and a type that is not positive means no picture came out yet, so the loop goes on
    // with the rest. It stops at the first decoded picture, at the end of the data, or when
    // nothing was consumed.
    while (left > 0) {
        xvid_dec_frame_t f{};
        f.version = XVID_VERSION;
        // Asks for the picture at once; otherwise the decoder may hold it back by one frame to
        // allow for B-frames.
        f.general = XVID_LOWDELAY;
        f.bitstream = const_cast<uint8_t*>(p);
        f.length = left;
        f.output.csp = XVID_CSP_I420;
        // For this packed format the first plane and its stride are enough: xvidcore finds U and V
        // behind the luma itself.
        f.output.plane[0] = out;
        f.output.stride[0] = w;
        xvid_dec_stats_t st{};
        st.version = XVID_VERSION;
        const int used = xvid_decore(handle, XVID_DEC_DECODE, &f, &st);
        if (used <= 0) break;
        p += used;
        left -= used;
        if (st.type > 0) break;
    }
}

void BM_Mpeg4Decode_Bare(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = Height(w);
    const auto stream = Stream(w);
    // Width and height stay zero, so the decoder takes them from the stream's headers.
    xvid_dec_create_t c{};
    c.version = XVID_VERSION;
    xvid_decore(nullptr, XVID_DEC_CREATE, &c, nullptr);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3 / 2);
    size_t i = 0;
    for (auto _ : state) {
        BareDecode(c.handle, stream[i % kFrames], out.data(), w);
        ++i;
    }
    xvid_decore(c.handle, XVID_DEC_DESTROY, nullptr, nullptr);
}

struct Target {
    const char* name;
    DWORD compression;
    int bits;
};
// The position in this table is the benchmarks' second argument. BM_Convert_Bare tests the same
// numbers (0 NV12, 1 YUY2, otherwise RGB24) and main asks for "/2" to get RGB24, so a new order
// has to be carried to both places.
const Target kTargets[] = {
    {"NV12", MakeFourCC('N', 'V', '1', '2'), 12}, {"YUY2", MakeFourCC('Y', 'U', 'Y', '2'), 16}, {"RGB24", kBiRgb, 24}};

void BM_Convert_Plugin(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = Height(w);
    const Target& to = kTargets[state.range(1)];
    const BITMAPINFOHEADER src = Format(w, h, MakeFourCC('I', '4', '2', '0'), 12);
    const BITMAPINFOHEADER dst = Format(w, h, to.compression, to.bits);
    GRAINImageFilter::CImgConverter c;
    c.Setup(&src, &dst, false);
    const auto pic = Picture(w, h, 1);
    std::vector<uint8_t> out(dst.biSizeImage);
    // The stride of the first plane. NV12 averages 12 bits per pixel, but its luma row has one
    // byte per pixel, so 640 pixels give 640 and not 960; YUY2 gives 1280 and RGB24 gives 1920.
    const int ds = to.bits == 12 ? w : w * to.bits / 8;
    for (auto _ : state)
        benchmark::DoNotOptimize(c.Convert(pic.data(), static_cast<uint32_t>(pic.size()), w, out.data(),
                                           static_cast<uint32_t>(out.size()), ds));
}

void BM_Convert_Bare(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = Height(w);
    const auto pic = Picture(w, h, 1);
    const uint8_t* y = pic.data();
    const uint8_t* u = y + w * h;
    const uint8_t* v = u + w * h / 4;
    // Three bytes per pixel is the largest of the three targets, so one buffer size serves them
    // all.
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
    const int k = static_cast<int>(state.range(1));
    for (auto _ : state) {
        if (k == 0)
            libyuv::I420ToNV12(y, w, u, w / 2, v, w / 2, out.data(), w, out.data() + w * h, w, w, h);
        else if (k == 1)
            libyuv::I420ToYUY2(y, w, u, w / 2, v, w / 2, out.data(), w * 2, w, h);
        else  // bottom-up, as the converter writes Windows bitmaps
            libyuv::I420ToRGB24(y, w, u, w / 2, v, w / 2, out.data(), w * 3, w, -h);
        benchmark::DoNotOptimize(out.data());
    }
}

// Converts a contiguous picture whose width is already padded: pw is both the stride and the
// converted width, so padding columns are converted too. Only the first input plane is given, as
// xvidcore derives the chroma planes from it. The caller must have initialised xvidcore.
int BareXvidRgb24(uint8_t* yv12, int pw, int h, uint8_t* out, int ps) {
    xvid_gbl_convert_t c{};
    c.version = XVID_VERSION;
    c.input.csp = XVID_CSP_YV12;
    c.input.plane[0] = yv12;
    c.input.stride[0] = pw;
    c.output.csp = XVID_CSP_BGR;
    c.output.plane[0] = out;
    c.output.stride[0] = ps;
    c.width = pw;
    c.height = h;
    return xvid_global(nullptr, XVID_GBL_CONVERT, &c, nullptr);
}

// The converter's RGB path is xvidcore's own YV12 conversion by design: its
// bare call on a contiguous, padded YV12 picture is the floor of that path.
void BM_Convert_BareXvidRgb24(benchmark::State& state) {
    InitXvid();
    const int w = static_cast<int>(state.range(0)), h = Height(w);
    // Rounds the width up to a multiple of 16 and the row size to a multiple of 64. Both benchmark
    // widths already fit: 640 stays 640 with rows of 1920 bytes. A width of 650 would become 656,
    // and its 1968 bytes would become 1984.
    const int pw = (w + 15) & ~15;
    const int ps = (pw * 3 + 63) & ~63;
    std::vector<uint8_t> yv12(static_cast<size_t>(pw) * h * 3 / 2 + 256, 128);
    std::vector<uint8_t> out(static_cast<size_t>(ps) * h + 256);
    for (auto _ : state) benchmark::DoNotOptimize(BareXvidRgb24(yv12.data(), pw, h, out.data(), ps));
}

// Paired runs for the two goals still open (MPEG-4 decode, I420 to RGB24):
// the sides alternate over whole cycles of kFrames pictures (ours, bare,
// bare, ours, ...), each cycle timed on the thread's CPU clock, after one
// cycle of each to warm up. A load that comes and goes on a shared machine
// then falls on both sides alike; the median cycle of each side per picture
// is printed with the ratio.
double ThreadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// Takes a copy because it sorts. It needs at least one value; an even count averages the middle
// two, so 1, 2, 3, 4 gives 2.5.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Returns one median per side, in the order the sides were passed. Each side must process kFrames
// pictures per call, and cycles must be at least 1, which main ensures.
std::vector<double> PairedMedians(const std::vector<std::function<void()>>& sides, int cycles) {
    std::vector<std::vector<double>> times(sides.size());
    for (const auto& side : sides) side();
    for (int c = 0; c < cycles; ++c)
        for (size_t k = 0; k < sides.size(); ++k) {
            // Odd cycles run the sides backwards. Three sides go 0, 1, 2, 2, 1, 0, so the first
            // and last swap places while the middle one keeps its own.
            const size_t i = c % 2 ? sides.size() - 1 - k : k;
            const double t0 = ThreadMicros();
            sides[i]();
            times[i].push_back((ThreadMicros() - t0) / kFrames);
        }
    std::vector<double> medians;
    for (const auto& t : times) medians.push_back(Median(t));
    return medians;
}

void PrintPaired(const std::string& label, double ours, double bare, double goal) {
    std::printf("%-28s %14.1f %14.1f %7.2fx %5.2fx\n", label.c_str(), ours, bare, ours / bare, goal);
}

// Keeps one decoder of each kind open across all cycles. Each cycle plays the whole stream from
// its key frame, so the cycles do equal work whatever was decoded before.
void PairedDecode(int w, int cycles) {
    const int h = Height(w);
    const VCodecTable& t = Module().table(1);
    const auto stream = Stream(w);
    BITMAPINFOHEADER f = Format(w, h, MakeFourCC('I', '4', '2', '0'), 12);
    VCodecHandle dec = t._DllDecOpen(nullptr, &f);
    xvid_dec_create_t c{};
    c.version = XVID_VERSION;
    xvid_decore(nullptr, XVID_DEC_CREATE, &c, nullptr);
    std::vector<uint8_t> ours(f.biSizeImage), bare(f.biSizeImage);
    const auto m = PairedMedians({[&] {
                                      for (const auto& s : stream) {
                                          VCodecFrame fr{const_cast<uint8_t*>(s.data()), static_cast<int32_t>(s.size()),
                                                         ours.data(), static_cast<int32_t>(ours.size()), false};
                                          benchmark::DoNotOptimize(t._DllDecode(dec, &fr, 0));
                                      }
                                  },
                                  [&] {
                                      for (const auto& s : stream) BareDecode(c.handle, s, bare.data(), w);
                                  }},
                                 cycles);
    t._DllDecClose(dec);
    xvid_decore(c.handle, XVID_DEC_DESTROY, nullptr, nullptr);
    PrintPaired("MPEG-4 decode " + std::to_string(w) + "x" + std::to_string(h), m[0], m[1], 1.05);
}

// Times three sides: the converter (m[0]), libyuv (m[1]) and xvidcore's routine (m[2]). Measuring
// them in the same cycles lets the three printed ratios share their samples.
void PairedRgb24(int w, int cycles) {
    const int h = Height(w);
    const BITMAPINFOHEADER src = Format(w, h, MakeFourCC('I', '4', '2', '0'), 12);
    const BITMAPINFOHEADER dst = Format(w, h, kBiRgb, 24);
    GRAINImageFilter::CImgConverter conv;
    conv.Setup(&src, &dst, false);
    const auto pic = Picture(w, h, 1);
    const uint8_t* y = pic.data();
    const uint8_t* u = y + w * h;
    const uint8_t* v = u + w * h / 4;
    std::vector<uint8_t> out(dst.biSizeImage), bare(dst.biSizeImage);
    // Same padding as in BM_Convert_BareXvidRgb24, so the two measurements of xvidcore's routine
    // are comparable.
    const int pw = (w + 15) & ~15, ps = (pw * 3 + 63) & ~63;
    std::vector<uint8_t> yv12(static_cast<size_t>(pw) * h * 3 / 2 + 256, 128);
    std::vector<uint8_t> packed(static_cast<size_t>(ps) * h + 256);
    const auto m = PairedMedians(
        {[&] {
             for (int i = 0; i < kFrames; ++i)
                 benchmark::DoNotOptimize(conv.Convert(pic.data(), static_cast<uint32_t>(pic.size()), w, out.data(),
                                                       static_cast<uint32_t>(out.size()), w * 3));
         },
         [&] {
             for (int i = 0; i < kFrames; ++i) libyuv::I420ToRGB24(y, w, u, w / 2, v, w / 2, bare.data(), w * 3, w, -h);
             benchmark::DoNotOptimize(bare.data());
         },
         [&] {
             for (int i = 0; i < kFrames; ++i)
                 benchmark::DoNotOptimize(BareXvidRgb24(yv12.data(), pw, h, packed.data(), ps));
         }},
        cycles);
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    PrintPaired("I420 to RGB24 " + size, m[0], m[1], 1.1);
    PrintPaired("  xvidcore RGB24 vs libyuv " + size, m[2], m[1], 1.1);
    PrintPaired("  ours vs bare xvidcore " + size, m[0], m[2], 1.1);
}

}  // namespace

// The argument becomes part of the benchmark's name, as in "BM_Mpeg4Encode_Plugin/640". main
// builds these names as strings, so a renamed function or a changed width must be changed there
// too.
BENCHMARK(BM_Mpeg4Encode_Plugin)->Arg(640)->Arg(1280)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(7);
BENCHMARK(BM_Mpeg4Encode_Bare)->Arg(640)->Arg(1280)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(7);
BENCHMARK(BM_Mpeg4Decode_Plugin)->Arg(640)->Arg(1280)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(7);
BENCHMARK(BM_Mpeg4Decode_Bare)->Arg(640)->Arg(1280)->Unit(benchmark::kMicrosecond)->MinTime(0.2)->Repetitions(7);
// Two widths times three targets give six benchmarks, with names such as "BM_Convert_Plugin/640/2"
// for RGB24.
BENCHMARK(BM_Convert_Plugin)
    ->ArgsProduct({{640, 1280}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.1)
    ->Repetitions(7);
BENCHMARK(BM_Convert_Bare)
    ->ArgsProduct({{640, 1280}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.1)
    ->Repetitions(7);
BENCHMARK(BM_Convert_BareXvidRgb24)->Arg(640)->Arg(1280)->Unit(benchmark::kMicrosecond)->MinTime(0.1)->Repetitions(7);

int main(int argc, char** argv) {
    // --paired_cycles=N sets the cycles of the paired runs (0: the default,
    // -1: none); the other arguments are Google Benchmark's.
    int pairedCycles = 0;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // The prefix is 16 characters long, so the number starts at argv[i] + 16. The option is
        // kept out of the list passed on to Google Benchmark. Text that is not a number reads as 0
        // and so selects the default.
        if (std::strncmp(argv[i], "--paired_cycles=", 16) == 0)
            pairedCycles = std::atoi(argv[i] + 16);
        else
            args.push_back(argv[i]);
    }
    if (!benchpairs::InitializeInterleaved(static_cast<int>(args.size()), args.data())) return 1;
    benchpairs::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-28s %14s %14s %8s %6s\n", "per frame", "Kvpixpipe (us)", "bare (us)", "ratio", "goal");
    // Prints a line only if both medians are positive, which also keeps the ratio from dividing by
    // zero. It reads the reporter, so it is of use only after the benchmarks have run.
    auto line = [&](const std::string& label, const std::string& ours, const std::string& bare, double goal) {
        const double a = reporter.median(ours), b = reporter.median(bare);
        if (a > 0 && b > 0) std::printf("%-28s %14.1f %14.1f %7.2fx %5.2fx\n", label.c_str(), a, b, a / b, goal);
    };
    for (int w : {640, 1280}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(Height(w));
        const std::string a = "/" + std::to_string(w);
        line("MPEG-4 encode " + size, "BM_Mpeg4Encode_Plugin" + a, "BM_Mpeg4Encode_Bare" + a, 1.05);
        line("MPEG-4 decode " + size, "BM_Mpeg4Decode_Plugin" + a, "BM_Mpeg4Decode_Bare" + a, 1.05);
        for (int k = 0; k < 3; ++k) {
            const std::string args2 = a + "/" + std::to_string(k);
            line(std::string("I420 to ") + kTargets[k].name + " " + size, "BM_Convert_Plugin" + args2,
                 "BM_Convert_Bare" + args2, 1.1);
        }
        // The design's floor for RGB: libyuv against xvidcore's own routine,
        // and ours against that routine.
        line("  xvidcore RGB24 vs libyuv " + size, "BM_Convert_BareXvidRgb24" + a, "BM_Convert_Bare" + a + "/2", 1.1);
        line("  ours vs bare xvidcore " + size, "BM_Convert_Plugin" + a + "/2", "BM_Convert_BareXvidRgb24" + a, 1.1);
    }
    // An odd default makes the median an actual sample, the 21st of 41 in sorted order. A negative
    // number passes this line unchanged and skips the paired runs below.
    if (!pairedCycles) pairedCycles = 41;
    if (pairedCycles > 0) {
        std::printf("\npaired, alternating cycles of %d pictures, %d each (thread CPU time)\n", kFrames, pairedCycles);
        std::printf("%-28s %14s %14s %8s %6s\n", "per frame", "Kvpixpipe (us)", "bare (us)", "ratio", "goal");
        // Decoding has to come before the RGB runs: its Stream call initialises xvidcore, while
        // PairedRgb24 uses xvidcore's conversion without calling InitXvid itself.
        for (int w : {640, 1280}) PairedDecode(w, pairedCycles);
        for (int w : {640, 1280}) PairedRgb24(w, pairedCycles);
    }
    // The hardware encoder's picture copy (hwcopy_bench.cpp), in ms per frame.
    std::printf("\n%-28s %14s %14s %8s %6s\n", "per frame", "Kvhwpress (ms)", "libyuv (ms)", "ratio", "goal");
    // These sizes are spelled as the argument part of the benchmark names registered in
    // hwcopy_bench.cpp. The medians there are in microseconds, hence the division by 1000.
    for (const char* size : {"640/480", "1280/720", "1920/1080"}) {
        const double a = reporter.median(std::string("BM_HwPictureCopy_Plugin/") + size) / 1000.0;
        const double b = reporter.median(std::string("BM_HwPictureCopy_Libyuv/") + size) / 1000.0;
        if (a > 0 && b > 0)
            std::printf("%-28s %14.3f %14.3f %7.2fx %5.2fx\n", (std::string("I420 into NV12 ") + size).c_str(), a, b,
                        a / b, 1.2);
    }
    benchmark::Shutdown();
    return 0;
}
