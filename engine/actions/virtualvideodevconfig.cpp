/*
 * Presents capture devices and their inputs as one flat list of virtual devices. Init probes the
 * hardware and fills m_pairs with device and input numbers; a position in that list is the virtual
 * index which the get and set methods translate. The name functions write and read the textual
 * form, a fixed prefix followed by a number.
 */
#include "actions/virtualvideodevconfig.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "medley/mediainterfaces.h"

namespace {

// The parameter every capture device is opened with to ask for its inputs.
Video_CapEnc_Param ProbeParam(int deviceIndex) {
    Video_CapEnc_Param p;
    p.CaptureIndex = static_cast<DWORD>(deviceIndex);
    p.Width = 640;
    p.Height = 480;
    p.CaptureFrameRate = 15;
    p.VideoInput = 0;
    p.VideoStandard = 1;
    p.Denoise = 0;
    p.VFlip = 0;
    p.Encoder = 2;
    p.EncoderMode = 2;
    p.EncodeFrameRate = 15;
    p.Quality = 80;
    p.Word80 = 80;
    p.Bitrate = 256000;
    p.KeyFrameInterval = 30;
    p.Reserved[0] = 0;
    p.Reserved[1] = 0;
    return p;
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

}  // namespace

CVirtualVideoDevConfig::~CVirtualVideoDevConfig() { Release(); }

int CVirtualVideoDevConfig::Init(IConfDataContainer* container, IVideoDevice* device) {
    if (!container || !device) return 0;
    m_pairs.clear();
    const int count = device->GetCaptureDevCount();
    // Each device is started before its inputs are counted and stopped before the next one. A
    // count below 1 becomes 1, so every device keeps an entry. With two inputs on device 0 and
    // none reported on device 1, the pairs are (0,0), (0,1), (1,0), and index 2 means device 1.
    for (int i = 0; i < count; ++i) {
        const Video_CapEnc_Param probe = ProbeParam(i);
        device->StartCapture(&probe);
        int inputs = device->GetSubDevCount(i);
        if (inputs < 1) inputs = 1;
        for (int n = 0; n < inputs; ++n) m_pairs.emplace_back(i, n);
        device->StopCapture();
    }
    m_pDevice = device;
    m_pContainer = container;
    return 1;
}

// The device and container are borrowed: their pointers are dropped, not released. With the device
// null, the current-device methods return 0 until Init succeeds again.
void CVirtualVideoDevConfig::Release() {
    m_pairs.clear();
    m_pDevice = nullptr;
    m_pContainer = nullptr;
}

// Returns 1 when the prefix matches in either case, even if no number follows: "vvdev@12" gives
// 12, "VVDEV@3x" gives 3 and "VVDEV@" gives 0.
int CVirtualVideoDevConfig::ParseVirualDevName(const char16_t* name, int& index) {
    index = 0;
    if (!name) return 0;
    static const char16_t kPrefix[] = u"VVDEV@";
    for (int i = 0; i < 6; ++i) {
        if (name[i] == 0 || Upper(name[i]) != kPrefix[i]) return 0;
    }
    // The prefix ends with the first '@'; read the number after it as strtol
    // would (leading blanks and a sign allowed, stops at the first non-digit).
    std::string digits;
    for (const char16_t* p = name + 6; *p && *p < 0x80; ++p) digits.push_back(static_cast<char>(*p));
    errno = 0;
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    // Where long is wider than int, a value can fit strtol and still not fit index, so both limits
    // are tested. Such numbers are clamped: 3000000000 becomes INT32_MAX.
    if (errno == ERANGE || value > INT32_MAX || value < INT32_MIN) {
        index = value < 0 ? INT32_MIN : INT32_MAX;
    } else {
        index = static_cast<int>(value);
    }
    return 1;
}

void CVirtualVideoDevConfig::GetVirtualDevName(char16_t* buffer, UINT size) {
    if (!buffer || size == 0) return;
    const std::string text = "VVDEV@" + std::to_string(m_pairs.size());
    UINT i = 0;
    // One unit is reserved for the terminator, so a short buffer truncates the name: size 4 yields
    // "VVD".
    for (; i + 1 < size && i < text.size(); ++i) buffer[i] = static_cast<char16_t>(text[i]);
    buffer[i] = 0;
}

// A result of 0 stands for the first entry, but also for no device, a failed query or an unlisted
// pair.
int CVirtualVideoDevConfig::GetCurrentVirtualDev() {
    if (!m_pDevice) return 0;
    Video_CapEnc_Param current = ProbeParam(0);
    if (FAILED(m_pDevice->GetCaptureParam(&current))) return 0;
    for (size_t i = 0; i < m_pairs.size(); ++i) {
        if (static_cast<DWORD>(m_pairs[i].first) == current.CaptureIndex &&
            static_cast<DWORD>(m_pairs[i].second) == current.VideoInput)
            return static_cast<int>(i);
    }
    return 0;
}

int CVirtualVideoDevConfig::SetCurrentVirtualDev(int index) {
    if (!m_pDevice || index < 0 || index >= GetVirtualDevCount()) return 0;
    const std::pair<int, int> pair = m_pairs[static_cast<size_t>(index)];
    Video_CapEnc_Param param = ProbeParam(pair.first);
    // The current settings overwrite the probe defaults where the device supplies them, so a
    // switch keeps size and bitrate. The two selectors must be set after this call.
    m_pDevice->GetCaptureParam(&param);
    param.CaptureIndex = static_cast<DWORD>(pair.first);
    param.VideoInput = static_cast<DWORD>(pair.second);

    IConfConfig* config = m_pContainer ? m_pContainer->GetConfig() : nullptr;
    if (config) {
        VideoParam video;
        config->ReadVideoParam(video, 0);
        video.VideoCapture = static_cast<uint32_t>(pair.first);
        video.VideoInput = static_cast<uint32_t>(pair.second);
        config->WriteVideoParam(video, 0);
    }
    return SUCCEEDED(m_pDevice->ChangeCaptureParam(&param)) ? 1 : 0;
}
