// MicrophoneChooseUI: the microphone and speaker popup above the audio
// arrow. It lists up to four microphones and four speakers as radio buttons
// and a button to the audio settings. In an ordinary meeting the rows are
// the computer's devices and a choice goes to the audio engine and the
// configuration; while the meeting is held on a Bramble device the rows are
// the device's audio kinds and a choice goes to the device.
//
// Thread: the UI thread.
#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>

#include "shell/ilanguagechangelistener.h"
#include "shell/vlsignalerguard.h"
#include "widgets/floatchildui.h"
#include "widgets/messageboxinfo.h"

class IConfDataContainer;
class QGroupBox;
class QPushButton;
class QRadioButton;
struct MicrophoneChooseForm;

class MicrophoneChooseUI : public FloatChildUi, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit MicrophoneChooseUI(QWidget* parent = nullptr);
    ~MicrophoneChooseUI() override;

    void showPopup() override;
    void setAnchorPos(int x, int y) { m_anchor = QPoint(x, y); }
    QPoint anchorPos() const { return m_anchor; }

    // Where the devices and the configuration are read; unset, the
    // application's container.
    void setDataContainer(IConfDataContainer* container) { m_container = container; }
    // Where the failure box goes; unset, to MessageboxManage.
    void setInformationSink(std::function<void(MessageBoxInfo)> sink) { m_informationSink = std::move(sink); }
    // The controller's share mode (0 nothing shared); unset, 0. Whoever makes
    // the chooser for a meeting sets it.
    void setShareModeSource(std::function<int()> source) { m_shareMode = std::move(source); }

    int chosenMicrophone() const { return m_micIndex; }
    int chosenSpeaker() const { return m_speakerIndex; }
    QRadioButton* micRow(int i) const;
    QRadioButton* speakerRow(int i) const;
    QGroupBox* speakerGroup() const;
    QPushButton* settingButton() const;

    // Sends a device's audio choice (device id, microphone kind, speaker
    // kind); unset, through R7::R7BizService.
    void setDeviceAudioSender(std::function<void(uint64_t, int, int)> sender) { m_deviceAudio = std::move(sender); }
    // Opens the settings window on (page, audio page); unset, through
    // SettingsSide::showSettingsPage.
    void setSettingsOpener(std::function<void(const QString&, const QString&)> opener) {
        m_settingsOpener = std::move(opener);
    }

    void onLanguageChanged() override;

signals:
    void meetingIdChagned(QString title);

public slots:
    void onRadioBtnClicked(bool checked);
    void onSettingBtnClicked();
    void slot_flushR7DeviceInfo();

private:
    IConfDataContainer* container() const;
    void openSettings(const QString& page, const QString& audioPage);
    void clearRows();
    void fillFromDevice();
    void showRow(QRadioButton* row, const QString& text);

    MicrophoneChooseForm* m_form = nullptr;
    int m_micIndex = 0;
    int m_speakerIndex = 0;
    QString m_firstMicName;
    QString m_firstSpeakerName;
    QPoint m_anchor;
    IConfDataContainer* m_container = nullptr;
    std::function<void(const QString&, const QString&)> m_settingsOpener;
    std::function<void(MessageBoxInfo)> m_informationSink;
    std::function<int()> m_shareMode;
    std::function<void(uint64_t, int, int)> m_deviceAudio;
    VLSignalerGuard m_guard;
};
