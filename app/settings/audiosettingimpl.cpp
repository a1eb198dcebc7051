/*
 * Backs the audio settings page from one of two sources: the PC's audio devices with the stored
 * configuration, or the state of a controlled R7 device. load() and save() choose between them on
 * every call, so the same properties and row models serve both. Locally the level bars follow
 * captured blocks and the test playback; for a device, timers animate them. Callbacks on other
 * threads set atomic flags and emit signals, and slots of the page object then read the levels and
 * set the properties. Most edits stay in the private part until save(), while reset() puts back
 * the microphone and volumes.
 */
#include "settings/audiosettingimpl.h"

#include <QDebug>
#include <QDesktopServices>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <cmath>
#include <memory>

#include "actions/energyfilter.h"
#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "config/velmoragcdata.h"
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "im/homerestenv.h"
#include "im/vlmeetingstatus.h"
#include "medley/mediainterfaces.h"
#include "medley/soundclock.h"
#include "settings/devinfomodel.h"
#include "settings/settingsenv.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/meetingcontroller.h"
#include "shell/velmoratrace.h"
#include "shell/vlerrormessage.h"
#include "shell/vlsignaler.h"
#include "soundport/soundfile.h"
#include "soundport/soundout.h"
#include "vlclock/vldelaytimer.h"

// The page works with row numbers but the configuration stores ids, and the two differ: row 2 is
// id 6, and stored id 9 is row 1. selectFromConfig() searches this table to get from id to row,
// and saveLocal() indexes it to get back. Both use a literal 4 as the row count, so a new encoder
// means changing them as well.
const AudioSettingImpl::Encoder AudioSettingImpl::kEncoders[4] = {
    {8, "6.6k Codec"}, {9, "12k Codec"}, {6, "24k Codec"}, {7, "32k Codec"}};

namespace {

IConfDataContainer* container() { return SettingsEnv::container(); }

// Null when there is no container, as with audioDevice() below. Callers test the result and then
// skip the part that needs it.
IConfConfig* config() {
    IConfDataContainer* c = container();
    return c ? c->GetConfig() : nullptr;
}

IAudioDevice* audioDevice() {
    IConfDataContainer* c = container();
    return c ? c->GetAudioDevice() : nullptr;
}

// Asked anew at each use rather than remembered, so the page follows a device being joined or left
// while it is open.
bool deviceMode() { return MeetingStator::getInstance()->hasR7Control(); }

bool inMeeting() {
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    return status && status->isInMeeting();
}

// The texts hold Chinese characters and so are decoded as UTF-8; the keys are plain ASCII.
QString tr(const char* key, const char* text) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(text));
}

// The row text depends on the kind alone, so kinds 2 and 3 look the same in the list. The kind
// stored with the row is what tells them apart.
QString micRowText(int kind) {
    switch (kind) {
        case 0:
            return tr("VL10022", "Bramble内置麦克风");
        case 1:
            return QStringLiteral("HDMI");
        case 2:
        case 3:
            return tr("VL10538", "USB外接麦克风");
        default:
            return tr("VL10548", "其它麦克风");
    }
}

QString speakerRowText(int kind) {
    switch (kind) {
        case 0:
            return tr("VL10539", "Bramble内置扬声器");
        case 1:
            return QStringLiteral("HDMI");
        case 2:
        case 3:
            return tr("VL10540", "USB外接扬声器");
        default:
            return tr("VL10550", "其它扬声器");
    }
}

// The level meter of the test playback, timed by the sound output's clock:
// its windows are spans of played sound, not of wall time.
class PlaybackEnergyFilter : public CEnergyFilter {
protected:
    DWORD NowMs() const override { return static_cast<DWORD>(soundport::Clock()->NowMs()); }
};

}  // namespace

// Holds the page's values and does the work behind AudioSettingImpl. It is itself the sink for
// captured blocks and the context of the output callback, so it has to outlive both registrations.
// That is why it is handed to the collector instead of being deleted along with the page object.
class AudioSettingImplPrivate : public IAudioDataSink, public VelmoraGcData {
public:
    explicit AudioSettingImplPrivate(AudioSettingImpl* q);
    ~AudioSettingImplPrivate() override;

    // Capture thread.
    long OnAudioData(BYTE* data, DWORD length, uintptr_t) override;
    // Output thread.
    static void OnSoundGetData(uint8_t* buffer, uint32_t length, void* context);

    bool loadLocal();
    bool loadR7();
    bool saveLocal();
    bool saveR7();
    void initDevices();
    void resetLocalStates();
    void initByMeeting();
    void selectFromConfig();
    void applyMicVolume(int v);
    void stopSpeakerTest();
    void openOutput(int speaker);
    void deviceMicTest();
    void slot_testR7deviceAudio(bool success, int kind);
    void animate(VLDelayTimer* timer, int& counter, int limit, void (AudioSettingImpl::*set)(int));

    // Back pointer to the page object, not owned. The page's destructor sets it to null, after the
    // sink is removed and the output closed, because both callbacks emit through it without a
    // check.
    AudioSettingImpl* q;
    CSoundOut soundOut;
    // Owned here. The output thread reads from it, so the output must be closed before the file is
    // closed or deleted.
    CSoundFile* soundFile;
    PlaybackEnergyFilter filter;
    // Volumes found at load time during a meeting, kept so that reset() can restore them. -1 means
    // none was read, and reset() then leaves that volume alone.
    int savedCaptureVolume = -1;
    int savedPlayVolume = -1;
    // Outside a meeting, the microphone opened for the level bar since the
    // user chose it (-1: the stored one is open).
    int chosenMic = -1;
    // The three timers are children of the page object and go with it. This object is freed later,
    // so its destructor must not touch them.
    VLDelayTimer* speakerAnimation;
    int speakerStep = 0;
    VLDelayTimer* micAnimation;
    int micStep = 0;
    VLDelayTimer* micRepeat;

    // What the other threads hand over.
    std::atomic<bool> levelPending{false};
    // True from the moment a level is posted until slotPowerInfoChanged() runs. Blocks processed
    // in between just overwrite latestPower, so a slow UI thread gets the newest level and no
    // backlog.
    std::atomic<bool> powerPending{false};
    std::atomic<int> latestPower{0};
    // Set by the output thread once the file has run out. From then on the callback delivers
    // silence, so the end is announced once per opened output, until openOutput() clears the flag.
    std::atomic<bool> playEnded{false};

    // Row in the microphone model, or -1 before a choice. In local mode the row number is also the
    // device index given to the audio component.
    int curMicIndex = -1;
    bool micCBEnable = true;
    int micVolumeMax = 100;
    int micVolumeMin = 0;
    int micVolumeValue = 20;
    bool micSliderEnable = true;
    int micTestVolumeMax = 100;
    int micTestVolumeMin = 0;
    int micTestVolumeValue = 20;
    int curSpeakerIndex = -1;
    bool speakerCBEnable = true;
    int speakerVolumeMax = 100;
    int speakerVolumeMin = 0;
    int speakerVolumeValue = 20;
    bool speakerSliderEnable = true;
    int speakerTestVolumeMax = 100;
    int speakerTestVolumeMin = 0;
    int speakerTestVolumeValue = 20;
    bool defaultTestAudio = true;
    // Row in kEncoders, not the encoder id.
    int curAudioEncodeIndex = -1;
    QStringList audioEncodeList;
    bool aec = true;
    bool agc = true;
    bool ans = true;
    bool vad = true;
    bool moreSetEnable = true;
    bool testSpeaker = false;
};

// Runs while the page object is still being built, before its models exist. So q serves here only
// as parent and connection context for the timers.
AudioSettingImplPrivate::AudioSettingImplPrivate(AudioSettingImpl* q)
    : q(q),
      soundFile(new CSoundFile),
      speakerAnimation(new VLDelayTimer(q)),
      micAnimation(new VLDelayTimer(q)),
      micRepeat(new VLDelayTimer(q)) {
    if (IConfConfig* cfg = config()) {
        AVParam av;
        cfg->ReadAVParam(av);
        const QString path = QString::fromStdU16String(av.TestSoundAudioPath);
        qCDebug(lcSettings) << "sound audio path:" << path;
        soundFile->setFileName(path.toStdString());
    }
    speakerAnimation->setInterval(200);
    micAnimation->setInterval(200);
    // A successful microphone test on the device starts this single-shot timer, and its timeout
    // asks for the next test. The cycle ends when a request fails or device mode is over.
    micRepeat->setInterval(20000);
    micRepeat->setSingleShot(true);
    QObject::connect(speakerAnimation, &VLDelayTimer::timeout, q, [this] {
        animate(speakerAnimation, speakerStep, 53, &AudioSettingImpl::setSpeakerTestVolumeValue);
    });
    QObject::connect(micAnimation, &VLDelayTimer::timeout, q,
                     [this] { animate(micAnimation, micStep, 12, &AudioSettingImpl::setMicTestVolumeValue); });
    QObject::connect(micRepeat, &VLDelayTimer::timeout, q, [this] {
        if (deviceMode()) deviceMicTest();
    });
}

// The output goes first, since its callback reads from the sound file deleted on the next line.
AudioSettingImplPrivate::~AudioSettingImplPrivate() {
    soundOut.Close();
    delete soundFile;
}

// Fakes a moving level bar for tests that run on the device, where no samples reach this client.
// The value is |sin(step)| * 50 cut to an integer: steps 1, 2 and 3 give 42, 45 and 7. With a
// limit of 12 the bar moves for 12 ticks, and the 13th stops the timer, clears the counter for the
// next run and sets the bar to 0.
void AudioSettingImplPrivate::animate(VLDelayTimer* timer, int& counter, int limit,
                                      void (AudioSettingImpl::*set)(int)) {
    if (counter == limit) {
        timer->stop();
        counter = 0;
        (q->*set)(0);
        return;
    }
    ++counter;
    (q->*set)(static_cast<int>(std::fabs(std::sin(static_cast<double>(counter)) * 50.0)));
}

// The samples are not looked at. A block only signals that a fresh level exists, and
// slotAudioDataSink() then asks the device for it.
long AudioSettingImplPrivate::OnAudioData(BYTE*, DWORD, uintptr_t) {
    // At most one level update waits on the UI thread.
    if (!levelPending.exchange(true)) emit q->sigAudioDataSink();
    return 0;
}

// Fills one block of the speaker test. A block read from the file also goes through the energy
// filter, whose result becomes the new level. A failed read counts as the end of the file: the
// block becomes silence and the end is posted to the UI thread.
void AudioSettingImplPrivate::OnSoundGetData(uint8_t* buffer, uint32_t length, void* context) {
    auto* d = static_cast<AudioSettingImplPrivate*>(context);
    if (!d || d->playEnded) {
        if (buffer) std::fill(buffer, buffer + length, 0);
        return;
    }
    if (!d->soundFile) {
        d->latestPower = 0;
    } else if (d->soundFile->Read(buffer, length)) {
        d->filter.Process(buffer, length);
        d->latestPower = d->filter.GetEnergy();
    } else {
        std::fill(buffer, buffer + length, 0);
        qCDebug(velmoraTrace, "%s OnSoundGetData, but read fail, sould file close",
                "AudioSettingImplPrivate::OnSoundGetData");
        // The end goes to the UI thread, which closes the output there.
        d->playEnded = true;
        emit d->q->sigPlayerDoneNotify();
        return;
    }
    // The level is stored before the flag is tested, and the slot clears the flag before it reads
    // the level. A level written between those two steps is therefore either read by the slot or
    // posted again.
    if (!d->powerPending.exchange(true)) emit d->q->sigPowerInfoChanged(static_cast<float>(d->latestPower.load()));
}

// Prepares the playback callback and refills both models from the audio component. Rows are
// appended in device order, so row i is device i, which selectFromConfig() and saveLocal() rely
// on.
void AudioSettingImplPrivate::initDevices() {
    filter.Init();
    soundOut.m_pfnGetData = &AudioSettingImplPrivate::OnSoundGetData;
    soundOut.m_pContext = this;
    q->m_micModel->clear();
    q->m_speakerModel->clear();
    IAudioDevice* dev = audioDevice();
    if (!dev) return;  // no audio component: empty lists
    char16_t buffer[260];
    auto nameOf = [&buffer]() {
        // Ends the text even if a driver filled all 260 units, as fromUtf16() reads up to the
        // terminating zero. "Mic (USB Aud" then becomes "Mic (USB Aud)", while "Mic (USB) 2" stays
        // as it is because its last ")" comes after the last "(".
        buffer[259] = 0;
        QString name = QString::fromUtf16(buffer);
        // A driver cuts long names inside their "(...)" part: only such an
        // unclosed part gets its ")" back ("Test Microphone 1" gets none).
        if (name.lastIndexOf(QLatin1Char('(')) > name.lastIndexOf(QLatin1Char(')'))) name += QLatin1Char(')');
        return name;
    };
    const int n = dev->GetCaptureDeviceCount();
    if (n > 0) qCDebug(lcSettings) << "have audio device " << n;
    for (int i = 0; i < n; ++i) {
        // Clearing the buffer keeps the previous device's name out of this row if the call writes
        // nothing.
        std::fill(std::begin(buffer), std::end(buffer), 0);
        dev->GetCaptureDeviceName(i, buffer);
        // Local rows carry the type -1; the kinds belong to the rows made by loadR7().
        q->m_micModel->append({nameOf(), -1});
    }
    const int m = dev->GetPlayDeviceCount();
    for (int i = 0; i < m; ++i) {
        std::fill(std::begin(buffer), std::end(buffer), 0);
        dev->GetPlayDeviceName(i, buffer);
        q->m_speakerModel->append({nameOf(), -1});
    }
}

// Puts the page into a known state before the real values arrive. It must run before
// initByMeeting() and selectFromConfig(), whose values it would otherwise overwrite with zeros and
// first rows.
void AudioSettingImplPrivate::resetLocalStates() {
    q->setMicSliderEnable(true);
    q->setMicCBEnable(true);
    q->setSpeakerVolumeValue(0);
    q->setMicTestVolumeValue(0);
    q->setSpeakerTestVolumeValue(0);
    UIConfig ui;
    if (IConfConfig* cfg = config()) cfg->ReadUIConfig(ui);
    q->setDefaultTestAudio(ui.ShowAVTestWizard == 1);
    q->setCurMicIndex(0);
    q->setCurSpeakerIndex(0);
}

// Sets up the volume sliders. In a meeting they can be moved and show the volumes of the open
// devices; outside one they are locked and show the stored volumes, capped so that a stored 250
// appears as 100.
void AudioSettingImplPrivate::initByMeeting() {
    const bool m = inMeeting();
    q->setMicSliderEnable(m);
    q->setMicVolumeMin(0);
    q->setMicVolumeMax(100);
    q->setSpeakerSliderEnable(m);
    q->setSpeakerVolumeMin(0);
    q->setSpeakerVolumeMax(100);
    if (!m) {
        // Outside a meeting the page itself gets the devices going, which lets the microphone bar
        // move. The destructor stops them again under the same condition.
        if (IConfDataContainer* c = container()) c->StartAudioDevices();
        chosenMic = -1;
        // The sliders cannot move here, but they show the volumes a meeting
        // will start with rather than a made-up value.
        if (IConfConfig* cfg = config()) {
            AudioParam p;
            cfg->ReadAudioParam(p);
            q->setMicVolumeValue(static_cast<int>(qMin<uint32_t>(p.CaptureVolume, 100)));
            q->setSpeakerVolumeValue(static_cast<int>(qMin<uint32_t>(p.PlayerVolume, 100)));
        }
        return;
    }
    IAudioDevice* dev = audioDevice();
    if (!dev) return;
    int v = -1, max = 100, min = 0;
    dev->GetCaptureVolume(&v, &max, &min);
    // -1 is put in before the call, so finding it afterwards means the device gave no volume.
    // Slider and saved value then stay as they were.
    if (v != -1) {
        savedCaptureVolume = v;
        q->setMicVolumeValue(v);
    }
    v = -1, max = 100, min = 0;
    dev->GetPlayVolume(&v, &max, &min);
    if (v != -1) {
        savedPlayVolume = v;
        q->setSpeakerVolumeValue(v);
    }
}

// Selects the rows that match the stored parameters. A stored device index past the end of the
// list falls back to row 0, for example index 3 with two microphones. An encoder id missing from
// kEncoders leaves the encoder row unchanged.
void AudioSettingImplPrivate::selectFromConfig() {
    IConfConfig* cfg = config();
    if (!cfg) return;  // no configuration: values unchanged
    AudioParam p;
    cfg->ReadAudioParam(p);
    const int mics = q->m_micModel->count();
    if (mics > 0) q->setCurMicIndex(static_cast<int>(p.AudioCapture) < mics ? static_cast<int>(p.AudioCapture) : 0);
    const int speakers = q->m_speakerModel->count();
    if (speakers > 0)
        q->setCurSpeakerIndex(static_cast<int>(p.AudioPlayer) < speakers ? static_cast<int>(p.AudioPlayer) : 0);
    for (int row = 0; row < 4; ++row) {
        if (AudioSettingImpl::kEncoders[row].id == static_cast<int>(p.AudioEncoder)) {
            q->setCurAudioEncodeIndex(row);
            break;
        }
    }
    q->setAec(p.AEC != 0);
    q->setAns(p.ANS != 0);
    q->setAgc(p.AGC != 0);
    q->setVad(p.VAD != 0);
}

// The order matters: the models are filled first because selectFromConfig() checks indexes against
// their counts, and the encoder names are set before a row among them is selected.
bool AudioSettingImplPrivate::loadLocal() {
    q->setMoreSetEnable(true);
    initDevices();
    resetLocalStates();
    initByMeeting();
    QStringList names;
    for (const auto& e : AudioSettingImpl::kEncoders) names << QString::fromLatin1(e.name);
    q->setAudioEncodeList(names);
    selectFromConfig();
    q->setMicTestVolumeValue(0);
    return true;
}

// Fills the page from what the device reported. The microphone volume is fixed at 100 with its
// slider and check box disabled, as only the speaker volume is taken from the device.
bool AudioSettingImplPrivate::loadR7() {
    q->setMoreSetEnable(false);
    MeetingStator* stator = MeetingStator::getInstance();
    const R7::R7DeviceInfoList lists = stator->r7DeviceInfoList();
    const R7::R7DeviceInfo info = stator->currentR7DeviceInfo();
    q->setMicSliderEnable(false);
    q->setMicVolumeValue(100);
    q->setMicCBEnable(false);
    q->setSpeakerVolumeValue(info.volume);
    q->m_micModel->clear();
    // Prepending reverses the reported order, so kinds 0, 2 become rows 2, 0. The current row is
    // therefore searched by kind and not taken from a position in the list.
    for (int kind : lists.mics) q->m_micModel->prepend({micRowText(kind), kind});
    for (int row = 0; row < q->m_micModel->count(); ++row) {
        if (q->m_micModel->item(row)->type == info.cur_mic) {
            q->setCurMicIndex(row);
            break;
        }
    }
    q->m_speakerModel->clear();
    for (int kind : lists.speakers) q->m_speakerModel->prepend({speakerRowText(kind), kind});
    for (int row = 0; row < q->m_speakerModel->count(); ++row) {
        if (q->m_speakerModel->item(row)->type == info.cur_speaker) {
            q->setCurSpeakerIndex(row);
            break;
        }
    }
    UIConfig ui;
    if (IConfConfig* cfg = config()) cfg->ReadUIConfig(ui);
    q->setDefaultTestAudio(ui.ShowAVTestWizard == 1);
    return true;
}

void AudioSettingImplPrivate::stopSpeakerTest() {
    soundOut.Close();
    if (soundFile) soundFile->Close();
}

// Moves the test playback to the given speaker. The sound file must already be open, because the
// output takes its format from it. The flags are cleared between Close() and Open(): a playEnded
// left true would give silence, and a powerPending left true would hold back the level updates.
void AudioSettingImplPrivate::openOutput(int speaker) {
    soundOut.Close();
    playEnded = false;
    powerPending = false;
    soundOut.Open(speaker, soundFile->GetFormat());
}

// Ends a running speaker test, then writes the page's values to the configuration.
bool AudioSettingImplPrivate::saveLocal() {
    stopSpeakerTest();
    q->setTestSpeaker(false);
    IConfConfig* cfg = config();
    IConfDataContainer* c = container();
    if (cfg && c) {
        AudioParam p;
        // Reading the stored parameters first keeps those fields that the page does not edit.
        cfg->ReadAudioParam(p);
        // An index naming no row leaves that device as stored.
        if (q->m_micModel->item(curMicIndex)) p.AudioCapture = static_cast<uint32_t>(curMicIndex);
        if (q->m_speakerModel->item(curSpeakerIndex)) p.AudioPlayer = static_cast<uint32_t>(curSpeakerIndex);
        p.AutoAdjust = 1;
        // Volumes are taken over only during a meeting. Outside one the sliders are locked and
        // merely repeat the stored values.
        if (c->IsInMeeting()) {
            p.CaptureVolume = static_cast<uint32_t>(qBound(0, micVolumeValue, 100));
            p.PlayerVolume = static_cast<uint32_t>(qBound(0, speakerVolumeValue, 100));
            qCDebug(lcSettings) << "audioParam.nMicVolume=" << p.CaptureVolume
                                << " audioParam.nSpeakerVolume=" << p.PlayerVolume;
        }
        if (curAudioEncodeIndex >= 0 && curAudioEncodeIndex < 4)
            p.AudioEncoder = static_cast<uint32_t>(AudioSettingImpl::kEncoders[curAudioEncodeIndex].id);
        p.AEC = aec ? 1 : 0;
        p.AGC = agc ? 1 : 0;
        p.ANS = ans ? 1 : 0;
        p.VAD = vad ? 1 : 0;
        // A result of 0 means failure, and the reason is then fetched from the container for the
        // log.
        if (c->ApplyAudioParam(p) == 0) qCWarning(lcSettings) << VLErrorMessage::ClientErrorToMsg(c->GetErrorCode());
        chosenMic = -1;  // what is open is now what is stored
    }
    if (cfg) {
        UIConfig u;
        cfg->ReadUIConfig(u);
        u.ShowAVTestWizard = defaultTestAudio ? 1 : 0;
        cfg->WriteUIConfig(u);
    }
    return true;
}

// Sends the device just what differs from its current state, so saving an untouched page does not
// switch its audio devices. Microphone and speaker travel in one call, which is why the unchanged
// one is sent along.
bool AudioSettingImplPrivate::saveR7() {
    MeetingStator* stator = MeetingStator::getInstance();
    const R7::R7DeviceInfo info = stator->currentR7DeviceInfo();
    const uint64_t id = stator->currentR7Id64();
    R7::R7BizService* service = R7::R7BizService::getInstance();
    // A row that does not exist keeps the device's current kind.
    const DevInfoItem* micRow = q->m_micModel->item(curMicIndex);
    const DevInfoItem* spkRow = q->m_speakerModel->item(curSpeakerIndex);
    const int mic = micRow ? micRow->type : info.cur_mic;
    const int spk = spkRow ? spkRow->type : info.cur_speaker;
    if (mic != info.cur_mic || spk != info.cur_speaker) service->setR7audioDevice(id, mic, spk);
    int v = speakerVolumeValue;
    // The top of the slider snaps to full volume: 99 is sent as 100, while 98 stays 98.
    if (v > 98) v = 100;
    if (v != info.volume) service->setVolumn(id, v);
    if (IConfConfig* cfg = config()) {
        UIConfig u;
        cfg->ReadUIConfig(u);
        u.ShowAVTestWizard = defaultTestAudio ? 1 : 0;
        cfg->WriteUIConfig(u);
    }
    return true;
}

// Sets the volume on the open device and stores it at once, without waiting for save(). Both
// places get the value limited to 0 to 100, so 130 becomes 100.
void AudioSettingImplPrivate::applyMicVolume(int v) {
    if (IAudioDevice* dev = audioDevice()) dev->SetCaptureVolume(static_cast<DWORD>(qBound(0, v, 100)));
    if (IConfConfig* cfg = config()) {
        AudioParam p;
        cfg->ReadAudioParam(p);
        p.CaptureVolume = static_cast<uint32_t>(qBound(0, v, 100));
        cfg->WriteAudioParam(p);
    }
}

// Clears what is left of the previous animation before asking for a new test. The bar moves again
// when sig_microphoneSoundDigital arrives, and the answer to the request starts the repeat timer.
void AudioSettingImplPrivate::deviceMicTest() {
    micAnimation->stop();
    micStep = 0;
    q->setMicTestVolumeValue(0);
    R7::R7BizService::getInstance()->testR7deviceAudio(MeetingStator::getInstance()->currentR7Id64(),
                                                       R7::R7_MEDIA_MICROPHONE);
}

void AudioSettingImplPrivate::slot_testR7deviceAudio(bool success, int kind) {
    if (!success) return;
    if (kind == R7::R7_MEDIA_MICROPHONE) {
        micRepeat->start();
    } else if (kind == R7::R7_MEDIA_SPEAKER) {
        speakerAnimation->start();
    }
}

// ---- AudioSettingImpl ----

AudioSettingImpl::AudioSettingImpl(QObject* parent)
    : QObject(parent),
      d(new AudioSettingImplPrivate(this)),
      m_micModel(new DevInfoModel(this)),
      m_speakerModel(new DevInfoModel(this)) {
    R7::R7BizService* service = R7::R7BizService::getInstance();
    // These lambdas are connected without a receiver object, so Qt neither drops them when the
    // page goes nor moves them to its thread. The connections are kept in m_connections for the
    // destructor to cut.
    m_connections << connect(service, &R7::R7BizService::signal_r7joinMeeting, [this](bool, uint64_t) { load(); });
    if (MeetingController* manager = SettingsEnv::meetingManager())
        m_connections << connect(manager, &MeetingController::sgl_r7Exit, [this] { load(); });
    m_connections << connect(
        service, &R7::R7BizService::signal_testR7deviceAudio,
        [this](bool success, R7::R7MediaType kind) { d->slot_testR7deviceAudio(success, static_cast<int>(kind)); });
    m_connections << connect(MeetingStator::getInstance(), &MeetingStator::sig_flushR7DeviceInfo,
                             [this] { d->loadR7(); });
    m_connections << connect(VLSignaler::getInstance(), &VLSignaler::sig_microphoneSoundDigital,
                             [this](uint64_t, uint32_t) { d->micAnimation->start(); });
    // With this object as receiver, Qt queues a signal emitted on an audio thread and runs the
    // slot on the page's own thread.
    m_ownConnections << connect(this, &AudioSettingImpl::sigPowerInfoChanged, this,
                                &AudioSettingImpl::slotPowerInfoChanged);
    m_ownConnections << connect(this, &AudioSettingImpl::sigPlayerDoneNotify, this,
                                &AudioSettingImpl::slotPlayerDoneNotify);
    m_ownConnections << connect(this, &AudioSettingImpl::sigAudioDataSink, this, &AudioSettingImpl::slotAudioDataSink);
    HomeRestEnv::addGcData(d);
    // Registered last, since blocks may arrive from here on and need the signal connections in
    // place.
    if (IAudioDevice* dev = audioDevice()) dev->AddAudioDataSink(d, 0);
}

// Cuts the connections first, then detaches the capture and output callbacks, and only then clears
// the back pointer they use. The private part is not deleted here but marked for the collector.
AudioSettingImpl::~AudioSettingImpl() {
    for (const auto& c : m_ownConnections) disconnect(c);
    for (const auto& c : m_connections) disconnect(c);
    if (IAudioDevice* dev = audioDevice()) {
        dev->RemoveAudioDataSink(d);
        // During a meeting the devices are in use by it and must keep running.
        if (!inMeeting()) dev->StopDevices();
    }
    // The output's thread calls into this object: it stops before the object goes.
    d->stopSpeakerTest();
    d->q = nullptr;
    d->setNeedDelete(true);
}

const CSoundOut* AudioSettingImpl::soundOutput() const { return &d->soundOut; }
DevInfoModel* AudioSettingImpl::micModel() const { return m_micModel; }
DevInfoModel* AudioSettingImpl::speakerModel() const { return m_speakerModel; }

// The value is stored before the signal goes out, so a handler that calls the getter sees the new
// one. Setters neither check ranges nor touch a device; that is left to the on...() methods and
// save().
#define VL_AUDIO_ACCESSORS(type, name, Setter)              \
    type AudioSettingImpl::name() const { return d->name; } \
    void AudioSettingImpl::Setter(type v) {                 \
        d->name = v;                                        \
        emit name##Changed(v);                              \
    }

VL_AUDIO_ACCESSORS(int, curMicIndex, setCurMicIndex)
VL_AUDIO_ACCESSORS(bool, micCBEnable, setMicCBEnable)
VL_AUDIO_ACCESSORS(int, micVolumeMax, setMicVolumeMax)
VL_AUDIO_ACCESSORS(int, micVolumeMin, setMicVolumeMin)
VL_AUDIO_ACCESSORS(int, micVolumeValue, setMicVolumeValue)
VL_AUDIO_ACCESSORS(bool, micSliderEnable, setMicSliderEnable)
VL_AUDIO_ACCESSORS(int, micTestVolumeMax, setMicTestVolumeMax)
VL_AUDIO_ACCESSORS(int, micTestVolumeMin, setMicTestVolumeMin)
VL_AUDIO_ACCESSORS(int, micTestVolumeValue, setMicTestVolumeValue)
VL_AUDIO_ACCESSORS(int, curSpeakerIndex, setCurSpeakerIndex)
VL_AUDIO_ACCESSORS(bool, speakerCBEnable, setSpeakerCBEnable)
VL_AUDIO_ACCESSORS(int, speakerVolumeMax, setSpeakerVolumeMax)
VL_AUDIO_ACCESSORS(int, speakerVolumeMin, setSpeakerVolumeMin)
VL_AUDIO_ACCESSORS(int, speakerVolumeValue, setSpeakerVolumeValue)
VL_AUDIO_ACCESSORS(bool, speakerSliderEnable, setSpeakerSliderEnable)
VL_AUDIO_ACCESSORS(int, speakerTestVolumeMax, setSpeakerTestVolumeMax)
VL_AUDIO_ACCESSORS(int, speakerTestVolumeMin, setSpeakerTestVolumeMin)
VL_AUDIO_ACCESSORS(int, speakerTestVolumeValue, setSpeakerTestVolumeValue)
VL_AUDIO_ACCESSORS(bool, defaultTestAudio, setDefaultTestAudio)
VL_AUDIO_ACCESSORS(int, curAudioEncodeIndex, setCurAudioEncodeIndex)
VL_AUDIO_ACCESSORS(bool, aec, setAec)
VL_AUDIO_ACCESSORS(bool, agc, setAgc)
VL_AUDIO_ACCESSORS(bool, ans, setAns)
VL_AUDIO_ACCESSORS(bool, vad, setVad)
VL_AUDIO_ACCESSORS(bool, moreSetEnable, setMoreSetEnable)
VL_AUDIO_ACCESSORS(bool, testSpeaker, setTestSpeaker)

#undef VL_AUDIO_ACCESSORS

QStringList AudioSettingImpl::audioEncodeList() const { return d->audioEncodeList; }
void AudioSettingImpl::setAudioEncodeList(const QStringList& v) {
    d->audioEncodeList = v;
    emit audioEncodeListChanged(v);
}

void AudioSettingImpl::slotPowerInfoChanged(float) {
    d->powerPending = false;
    if (!d->soundOut.IsOpen()) return;  // a late level after the test stopped
    // Takes the newest level instead of the signal's argument, which may be older. Dropping the
    // sign and taking the remainder keeps the bar within 0 to 99.
    setSpeakerTestVolumeValue(static_cast<int>(std::fabs(static_cast<float>(d->latestPower.load()))) % 100);
}

void AudioSettingImpl::slotPlayerDoneNotify() {
    setTestSpeaker(false);
    setSpeakerTestVolumeValue(0);
    d->stopSpeakerTest();
}

void AudioSettingImpl::slotAudioDataSink() {
    // Cleared before the early returns, or the capture thread would never post again after one of
    // them.
    d->levelPending = false;
    if (deviceMode()) return;
    IAudioDevice* dev = audioDevice();
    if (!dev) return;
    int level = 0, max = 100, min = 0;
    dev->GetCaptureLevel(&level, &max, &min);
    setMicTestVolumeValue(level);
}

bool AudioSettingImpl::load() { return deviceMode() ? d->loadR7() : d->loadLocal(); }

bool AudioSettingImpl::save() { return deviceMode() ? d->saveR7() : d->saveLocal(); }

// Undoes what the page changed on the open devices. If microphone 0 is stored and the user tried
// 2, device 2 is closed, 0 is opened again and chosenMic returns to -1. In device mode, or without
// an audio component, it returns false.
bool AudioSettingImpl::reset() {
    if (deviceMode()) return false;
    d->stopSpeakerTest();
    setTestSpeaker(false);
    IAudioDevice* dev = audioDevice();
    if (!dev) return false;
    if (d->chosenMic != -1 && !inMeeting()) {
        AudioParam p;
        if (IConfConfig* cfg = config()) cfg->ReadAudioParam(p);
        dev->CloseCaptureDev();
        dev->OpenCaptureDev(static_cast<int>(p.AudioCapture));
    }
    d->chosenMic = -1;
    if (d->savedCaptureVolume != -1) dev->SetCaptureVolume(static_cast<DWORD>(d->savedCaptureVolume));
    if (d->savedPlayVolume != -1) dev->SetPlayVolume(static_cast<DWORD>(d->savedPlayVolume));
    return true;
}

bool AudioSettingImpl::onMicTest() {
    if (deviceMode()) d->deviceMicTest();
    return true;
}

bool AudioSettingImpl::onSpeakerTest() {
    if (deviceMode()) {
        R7::R7BizService::getInstance()->testR7deviceAudio(MeetingStator::getInstance()->currentR7Id64(),
                                                           R7::R7_MEDIA_SPEAKER);
        return true;
    }
    // The same button starts and stops the test, so a call during playback is a stop. If the sound
    // file cannot be opened, the test counts as not started and testSpeaker stays false.
    const bool start = !d->testSpeaker;
    bool opened = false;
    if (start) {
        d->soundFile->Open(nullptr);
        opened = d->soundFile->IsOK();
        if (opened) {
            // The filter is reset before the output opens, since the output thread uses it from
            // then on.
            d->filter.Init();
            d->openOutput(d->curSpeakerIndex);
        }
        setSpeakerTestVolumeValue(0);
    }
    if (!start || !opened) d->stopSpeakerTest();
    setTestSpeaker(start && opened);
    return true;
}

bool AudioSettingImpl::onMicDevChanged(int index) {
    setCurMicIndex(index);
    if (deviceMode()) return false;
    // Outside a meeting the level bar listens to the microphone just chosen;
    // in a meeting the change waits for OK, as the meeting is using it.
    IAudioDevice* dev = audioDevice();
    // Comparing with chosenMic avoids reopening a microphone that was already opened by an earlier
    // choice.
    if (dev != nullptr && !inMeeting() && m_micModel->item(index) != nullptr && index != d->chosenMic) {
        dev->CloseCaptureDev();
        dev->OpenCaptureDev(index);
        d->chosenMic = index;
    }
    return true;
}

bool AudioSettingImpl::onSpeakerDevChanged(int index) {
    setCurSpeakerIndex(index);
    if (deviceMode()) return false;
    // A running test moves to the new speaker right away. The sound file is not reopened for this.
    if (index >= 0 && d->testSpeaker) d->openOutput(index);
    return true;
}

bool AudioSettingImpl::onMicVolumeChanged(int value) {
    // Written directly, without micVolumeValueChanged, as the value comes from the page itself.
    d->micVolumeValue = value;
    if (deviceMode()) return false;
    d->applyMicVolume(value);
    return true;
}

bool AudioSettingImpl::onSpeakerVolumeChanged(int value) {
    // Just remembered here; the value is used when save() runs.
    d->speakerVolumeValue = value;
    return true;
}

bool AudioSettingImpl::openSystemSoundSetting() {
    // No system sound panel to open on Linux.
    return true;
}
