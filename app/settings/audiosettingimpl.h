// AudioSettingImpl: the object of the audio page (QML type AudioSettingImpl
// of VlImpl 1.0): the microphones and speakers of the PC (or, while this
// client controls a Bramble device, the device's), their volumes, the level
// bars, the speaker test over soundport's output, the encoder and the audio
// processing switches. Every setter emits its signal, also without a change.
//
// The private part receives the captured blocks (the audio device's thread)
// and the test sound's data requests (the sound output's thread); from those
// threads it only posts to this object, at most one level update of each
// kind pending; every property is set on the UI thread. The private part is
// freed by the application's collector, after the sink is unregistered and
// the output closed.
//
// Thread: the UI thread.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QStringList>

class AudioSettingImplPrivate;
class CSoundOut;
class DevInfoModel;

// The public face of the page for QML. The values live in the private part, while the two row
// models and the connection lists are kept here.
class AudioSettingImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(int curMicIndex READ curMicIndex WRITE setCurMicIndex NOTIFY curMicIndexChanged)
    Q_PROPERTY(bool micCBEnable READ micCBEnable WRITE setMicCBEnable NOTIFY micCBEnableChanged)
    Q_PROPERTY(int micVolumeMax READ micVolumeMax WRITE setMicVolumeMax NOTIFY micVolumeMaxChanged)
    Q_PROPERTY(int micVolumeMin READ micVolumeMin WRITE setMicVolumeMin NOTIFY micVolumeMinChanged)
    Q_PROPERTY(int micVolumeValue READ micVolumeValue WRITE setMicVolumeValue NOTIFY micVolumeValueChanged)
    Q_PROPERTY(bool micSliderEnable READ micSliderEnable WRITE setMicSliderEnable NOTIFY micSliderEnableChanged)
    Q_PROPERTY(int micTestVolumeMax READ micTestVolumeMax WRITE setMicTestVolumeMax NOTIFY micTestVolumeMaxChanged)
    Q_PROPERTY(int micTestVolumeMin READ micTestVolumeMin WRITE setMicTestVolumeMin NOTIFY micTestVolumeMinChanged)
    Q_PROPERTY(
        int micTestVolumeValue READ micTestVolumeValue WRITE setMicTestVolumeValue NOTIFY micTestVolumeValueChanged)
    Q_PROPERTY(int curSpeakerIndex READ curSpeakerIndex WRITE setCurSpeakerIndex NOTIFY curSpeakerIndexChanged)
    Q_PROPERTY(bool speakerCBEnable READ speakerCBEnable WRITE setSpeakerCBEnable NOTIFY speakerCBEnableChanged)
    Q_PROPERTY(int speakerVolumeMax READ speakerVolumeMax WRITE setSpeakerVolumeMax NOTIFY speakerVolumeMaxChanged)
    Q_PROPERTY(int speakerVolumeMin READ speakerVolumeMin WRITE setSpeakerVolumeMin NOTIFY speakerVolumeMinChanged)
    Q_PROPERTY(
        int speakerVolumeValue READ speakerVolumeValue WRITE setSpeakerVolumeValue NOTIFY speakerVolumeValueChanged)
    Q_PROPERTY(bool speakerSliderEnable READ speakerSliderEnable WRITE setSpeakerSliderEnable NOTIFY
                   speakerSliderEnableChanged)
    Q_PROPERTY(int speakerTestVolumeMax READ speakerTestVolumeMax WRITE setSpeakerTestVolumeMax NOTIFY
                   speakerTestVolumeMaxChanged)
    Q_PROPERTY(int speakerTestVolumeMin READ speakerTestVolumeMin WRITE setSpeakerTestVolumeMin NOTIFY
                   speakerTestVolumeMinChanged)
    Q_PROPERTY(int speakerTestVolumeValue READ speakerTestVolumeValue WRITE setSpeakerTestVolumeValue NOTIFY
                   speakerTestVolumeValueChanged)
    Q_PROPERTY(bool defaultTestAudio READ defaultTestAudio WRITE setDefaultTestAudio NOTIFY defaultTestAudioChanged)
    Q_PROPERTY(
        int curAudioEncodeIndex READ curAudioEncodeIndex WRITE setCurAudioEncodeIndex NOTIFY curAudioEncodeIndexChanged)
    Q_PROPERTY(QStringList audioEncodeList READ audioEncodeList WRITE setAudioEncodeList NOTIFY audioEncodeListChanged)
    Q_PROPERTY(bool aec READ aec WRITE setAec NOTIFY aecChanged)
    Q_PROPERTY(bool agc READ agc WRITE setAgc NOTIFY agcChanged)
    Q_PROPERTY(bool ans READ ans WRITE setAns NOTIFY ansChanged)
    Q_PROPERTY(bool vad READ vad WRITE setVad NOTIFY vadChanged)
    Q_PROPERTY(bool moreSetEnable READ moreSetEnable WRITE setMoreSetEnable NOTIFY moreSetEnableChanged)
    Q_PROPERTY(bool testSpeaker READ testSpeaker WRITE setTestSpeaker NOTIFY testSpeakerChanged)
public:
    // Registers with the audio device, the device service and the meeting signals, but fills in no
    // values. The page shows defaults until load() is called or one of those signals triggers it.
    explicit AudioSettingImpl(QObject* parent = nullptr);
    // Stops the speaker test and, outside a meeting, the audio devices too.
    ~AudioSettingImpl() override;

    // The encoder rows: id stored in AudioParam.AudioEncoder and name shown.
    struct Encoder {
        int id;
        // Shown as is, without translation; read as Latin-1, so it must stay within that character
        // set.
        const char* name;
    };
    static const Encoder kEncoders[4];

    int curMicIndex() const;
    bool micCBEnable() const;
    int micVolumeMax() const;
    int micVolumeMin() const;
    int micVolumeValue() const;
    bool micSliderEnable() const;
    int micTestVolumeMax() const;
    int micTestVolumeMin() const;
    int micTestVolumeValue() const;
    int curSpeakerIndex() const;
    bool speakerCBEnable() const;
    int speakerVolumeMax() const;
    int speakerVolumeMin() const;
    int speakerVolumeValue() const;
    bool speakerSliderEnable() const;
    int speakerTestVolumeMax() const;
    int speakerTestVolumeMin() const;
    int speakerTestVolumeValue() const;
    bool defaultTestAudio() const;
    int curAudioEncodeIndex() const;
    QStringList audioEncodeList() const;
    bool aec() const;
    bool agc() const;
    bool ans() const;
    bool vad() const;
    // True for the PC's own devices and false while a device is controlled, as set by the two load
    // paths.
    bool moreSetEnable() const;
    bool testSpeaker() const;

    // Selects a row without opening the microphone; onMicDevChanged() does both. The index is not
    // checked, and save() ignores one that names no row.
    void setCurMicIndex(int v);
    void setMicCBEnable(bool v);
    void setMicVolumeMax(int v);
    void setMicVolumeMin(int v);
    // Changes the shown value only. A volume moved by the user goes through onMicVolumeChanged(),
    // which also sets the device.
    void setMicVolumeValue(int v);
    void setMicSliderEnable(bool v);
    void setMicTestVolumeMax(int v);
    void setMicTestVolumeMin(int v);
    void setMicTestVolumeValue(int v);
    // Does not move a running speaker test to the new row, unlike onSpeakerDevChanged().
    void setCurSpeakerIndex(int v);
    void setSpeakerCBEnable(bool v);
    void setSpeakerVolumeMax(int v);
    void setSpeakerVolumeMin(int v);
    void setSpeakerVolumeValue(int v);
    void setSpeakerSliderEnable(bool v);
    void setSpeakerTestVolumeMax(int v);
    void setSpeakerTestVolumeMin(int v);
    void setSpeakerTestVolumeValue(int v);
    void setAudioEncodeList(const QStringList& v);
    void setMoreSetEnable(bool v);
    // Sets the flag without starting or stopping any sound. It has to agree with the real state of
    // the output, because onSpeakerTest() reads it to decide between start and stop.
    void setTestSpeaker(bool v);

    // The speaker test's output (tests look at its device and blocks).
    const CSoundOut* soundOutput() const;

signals:
    void curMicIndexChanged(int value);
    void micCBEnableChanged(bool value);
    void micVolumeMaxChanged(int value);
    void micVolumeMinChanged(int value);
    void micVolumeValueChanged(int value);
    void micSliderEnableChanged(bool value);
    void micTestVolumeMaxChanged(int value);
    void micTestVolumeMinChanged(int value);
    void micTestVolumeValueChanged(int value);
    void curSpeakerIndexChanged(int value);
    void speakerCBEnableChanged(bool value);
    void speakerVolumeMaxChanged(int value);
    void speakerVolumeMinChanged(int value);
    void speakerVolumeValueChanged(int value);
    void speakerSliderEnableChanged(bool value);
    void speakerTestVolumeMaxChanged(int value);
    void speakerTestVolumeMinChanged(int value);
    void speakerTestVolumeValueChanged(int value);
    void defaultTestAudioChanged(bool value);
    void curAudioEncodeIndexChanged(int value);
    void audioEncodeListChanged(QStringList value);
    void aecChanged(bool value);
    void agcChanged(bool value);
    void ansChanged(bool value);
    void vadChanged(bool value);
    void moreSetEnableChanged(bool value);
    void testSpeakerChanged(bool value);

    // Emitted on the output thread. The slot ignores the argument and reads the latest stored
    // level.
    void sigPowerInfoChanged(float power);
    // Emitted on the output thread when the test sound has run out, so that the output is closed
    // on the UI thread and not from within its own callback.
    void sigPlayerDoneNotify();
    // Emitted on the capture thread as a bare notice that a new microphone level can be fetched.
    void sigAudioDataSink();

public slots:
    void slotPowerInfoChanged(float power);
    // Brings the page back to its idle state: flag off, bar at 0, output and file closed.
    void slotPlayerDoneNotify();
    void slotAudioDataSink();

public:
    // The model belongs to this object and is refilled by load(), so rows must not be kept across
    // a reload. An item's type is the device kind in device mode and -1 otherwise.
    Q_INVOKABLE DevInfoModel* micModel() const;
    Q_INVOKABLE DevInfoModel* speakerModel() const;
    Q_INVOKABLE void setDefaultTestAudio(bool v);
    // Takes a row of kEncoders, not an encoder id; 0 selects the entry with id 8.
    Q_INVOKABLE void setCurAudioEncodeIndex(int v);
    Q_INVOKABLE void setAec(bool v);
    Q_INVOKABLE void setAgc(bool v);
    Q_INVOKABLE void setAns(bool v);
    Q_INVOKABLE void setVad(bool v);
    // Also runs by itself when a device meeting is joined or left, and then replaces edits not yet
    // saved.
    Q_INVOKABLE bool load();
    // Writes to the configuration or to the controlled device, depending on the mode at the time
    // of the call.
    Q_INVOKABLE bool save();
    // Meant for leaving the page without saving. It restores the devices but not the property
    // values, for which load() is needed.
    Q_INVOKABLE bool reset();
    // Has an effect only in device mode. Locally the microphone bar follows the captured blocks
    // without a test being started.
    Q_INVOKABLE bool onMicTest();
    // A toggle for the PC's speakers. In device mode it sends a test request each time, and the
    // bar moves once the device reports success.
    Q_INVOKABLE bool onSpeakerTest();
    // Returns false in device mode, where the choice is sent to the device by save().
    Q_INVOKABLE bool onMicDevChanged(int index);
    Q_INVOKABLE bool onSpeakerDevChanged(int index);
    // Returns false in device mode, where the value is noted but applied nowhere.
    Q_INVOKABLE bool onMicVolumeChanged(int value);
    Q_INVOKABLE bool onSpeakerVolumeChanged(int value);
    Q_INVOKABLE bool openSystemSoundSetting();

private:
    // The private part fills the two row models directly while loading.
    friend class AudioSettingImplPrivate;
    AudioSettingImplPrivate* d;  // freed by the collector
    // Both models are children of this object, so Qt deletes them with it.
    DevInfoModel* m_micModel;
    DevInfoModel* m_speakerModel;
    // Connections to signals of other objects, mostly long-lived shared ones. They must be cut in
    // the destructor, since their lambdas hold a plain pointer to this object.
    QList<QMetaObject::Connection> m_connections;
    // Connections from this object's own signals to its slots, which carry the audio threads'
    // notices over to the UI thread.
    QList<QMetaObject::Connection> m_ownConnections;
};
