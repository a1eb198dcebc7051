// CameraChooseUI: the camera popup above the camera arrow. It lists up to
// four cameras as radio buttons, marks the configured one, switches the
// camera of the local video when another is picked and has a button to the
// video settings. On a Bramble device it shows the device's one camera.
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

#include "shell/ilanguagechangelistener.h"
#include "widgets/floatchildui.h"

class IConfDataContainer;
class IMeetingUiHost;
class QGroupBox;
class QPushButton;
class QRadioButton;
struct CameraChooseForm;

class CameraChooseUI : public FloatChildUi, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit CameraChooseUI(QWidget* parent = nullptr);
    ~CameraChooseUI() override;

    void showPopup() override;

    // Where the cameras and the configuration are read; unset, the
    // application's container.
    void setDataContainer(IConfDataContainer* container) { m_container = container; }
    // The camera check and the local video switch; unset, the controller.
    void setHost(IMeetingUiHost* host) { m_host = host; }
    // The widget the failure toast is shown over; unset, the meeting window.
    void setToastAnchor(QWidget* anchor) { m_toastAnchor = anchor; }
    // Seconds since 1970 (UTC); tests move it by hand.
    void setClock(std::function<qint64()> clock);

    int chosenIndex() const { return m_chosenIndex; }
    int currentIndex() const { return m_currentIndex; }
    QRadioButton* row(int i) const;
    QPushButton* settingButton() const;

    // Opens the settings window on (page, audio page); unset, through
    // SettingsSide::showSettingsPage.
    void setSettingsOpener(std::function<void(const QString&, const QString&)> opener) {
        m_settingsOpener = std::move(opener);
    }

    void onLanguageChanged() override;

public slots:
    void onRadioBtnClicked(bool checked);
    void onSettingBtnClicked();

private:
    IConfDataContainer* container() const;
    void openSettings(const QString& page, const QString& audioPage);
    IMeetingUiHost* host() const;
    bool localVideoOpen() const;
    void checkRow(int index);

    CameraChooseForm* m_form = nullptr;
    int m_chosenIndex = 0;
    int m_currentIndex = 0;
    qint64 m_lastToast = 0;
    IConfDataContainer* m_container = nullptr;
    std::function<void(const QString&, const QString&)> m_settingsOpener;
    IMeetingUiHost* m_host = nullptr;
    QWidget* m_toastAnchor = nullptr;
    std::function<qint64()> m_clock;
};
