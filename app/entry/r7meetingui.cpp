/*
 * Builds the page shown on the PC and keeps it in step with the device by slots on the signal hub
 * and the device service. Answers to audio and volume settings are written into the current device
 * record of MeetingStator, while failed settings show a toast. The name can arrive by three
 * signals, two of which are matched against m_deviceId, so setDeviceId() must have run for those
 * to have an effect. The button and a state change of the device both end in
 * MeetingController::R7Exit().
 */
#include "entry/r7meetingui.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "conference/confrecords.h"
#include "conference/iconfdatacontainer.h"
#include "devices/meetingstator.h"
#include "devices/r7appcontext.h"
#include "devices/r7bizservice.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/meetingcontroller.h"
#include "shell/vlsignaler.h"
#include "widgets/vllabel.h"
#include "widgets/vltoast.h"

namespace {
// The parent owns the widget; the object name is what style sheets select it by.
QWidget* makeWidget(QWidget* parent, const char* name) {
    auto* w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Expanding both ways with centred text, so name and address stay in the middle of the column at
// any window width.
QLabel* makeCentredLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    l->setAlignment(Qt::AlignCenter);
    return l;
}
}  // namespace

R7MeetingUI::R7MeetingUI(QWidget* parent) : QWidget(parent) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("R7MeetingUI"));
    resize(928, 548);
    // The nesting is: outer layout, container, then the picture above a control strip. The strip
    // holds one centre column with the name, the address and the button.
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    QWidget* containerWidget = makeWidget(this, "containerWidget");
    auto* verticalLayout_2 = new QVBoxLayout(containerWidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    m_pR7Logo = new VLLabel(containerWidget);
    m_pR7Logo->setObjectName(QStringLiteral("R7Logo"));
    m_pR7Logo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    verticalLayout_2->addWidget(m_pR7Logo);
    QWidget* controlWidget = makeWidget(containerWidget, "controlWidget");
    controlWidget->setMinimumSize(0, 150);
    // Equal minimum and maximum heights fix the strip at 150 pixels; 16777215 is Qt's largest
    // widget size, so the width stays unlimited. The picture above takes the height that is left.
    controlWidget->setMaximumSize(16777215, 150);
    auto* horizontalLayout = new QHBoxLayout(controlWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    // This spacer and its twin after widget_3 share the spare width equally, which centres the
    // column. At a window width of 928 and a column of 800, up to 64 pixels remain on each side.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QWidget* widget_3 = makeWidget(controlWidget, "widget_3");
    widget_3->setMinimumWidth(800);
    auto* verticalLayout_3 = new QVBoxLayout(widget_3);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    m_pR7DeviceNamelabel = makeCentredLabel(widget_3, "R7DeviceNamelabel");
    m_pR7IPLabel = makeCentredLabel(widget_3, "R7IPLabel");
    verticalLayout_3->addWidget(m_pR7DeviceNamelabel);
    verticalLayout_3->addWidget(m_pR7IPLabel);
    QWidget* widget = makeWidget(widget_3, "widget");
    widget->setMinimumHeight(20);
    widget->setMaximumHeight(20);
    auto* horizontalLayout_2 = new QHBoxLayout(widget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    // The same pair of expanding spacers centres the fixed-width button within its row.
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pReturnPCBtn = new QPushButton(widget);
    m_pReturnPCBtn->setObjectName(QStringLiteral("returnPCBtn"));
    m_pReturnPCBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    horizontalLayout_2->addWidget(m_pReturnPCBtn);
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_3->addWidget(widget);
    verticalLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addWidget(widget_3);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_2->addWidget(controlWidget);
    verticalLayout->addWidget(containerWidget);

    setAttribute(Qt::WA_AlwaysShowToolTips);
    connect(m_pReturnPCBtn, &QPushButton::clicked, this, &R7MeetingUI::onReturnPCBtnClicked);
    VLSignaler* hub = VLSignaler::getInstance();
    R7::R7BizService* service = R7::R7BizService::getInstance();
    // Connections to the hub and the service go through m_guard, and signalerConnections() reports
    // its count; one made with plain connect(), like the button's above, is not counted.
    m_guard.connect(hub, &VLSignaler::sig_r7DeviceNameChanged, this, &R7MeetingUI::slot_r7DeviceNameChanged);
    m_guard.connect(service, &R7::R7BizService::signal_r7SwitchVideoLayout, this, &R7MeetingUI::onR7SwitchVideoLayout);
    m_guard.connect(service, &R7::R7BizService::signal_r7SyncTimeZoon, this, &R7MeetingUI::slot_r7SyncTimeZone);
    m_guard.connect(service, &R7::R7BizService::signal_setR7Resolution, this, &R7MeetingUI::slot_setR7Resolution);
    m_guard.connect(service, &R7::R7BizService::signal_setR7ZoomCamera, this, &R7MeetingUI::slot_setR7ZoomCamera);
    m_guard.connect(service, &R7::R7BizService::signal_setR7audioDevice, this, &R7MeetingUI::slot_setR7audioDevice);
    m_guard.connect(service, &R7::R7BizService::signal_setVolumn, this, &R7MeetingUI::slot_setVolumn);
    m_guard.connect(hub, &VLSignaler::sig_r7StateChanged, this, &R7MeetingUI::slot_r7StateChanged);
    m_guard.connect(service, &R7::R7BizService::signal_deviceNameSeted, this, &R7MeetingUI::slot_deviceNameSeted);
    m_guard.connect(service, &R7::R7BizService::signal_localR7Device, this, &R7MeetingUI::slot_localR7Device);
    // The page starts with the picture that setVideoLayout(1) would choose.
    m_pR7Logo->setQssState(0, true);
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

// The language manager outlives this page, so it must not keep the page as a listener.
R7MeetingUI::~R7MeetingUI() { CVLLanguageManager::getInstance()->removeListener(this); }

void R7MeetingUI::onLanguageChanged() {
    m_pReturnPCBtn->setText(
        CVLLanguageManager::getInstance()->text(QStringLiteral("VL10467"), QStringLiteral("返回PC")));
}

void R7MeetingUI::setDeviceName(const QString& name) { m_pR7DeviceNamelabel->setText(name); }

void R7MeetingUI::setDeviceIp(const QString& ip) { m_pR7IPLabel->setText(QStringLiteral("IP:") + ip); }

// Layouts count from 1 and the label's states from 0: layout 1 gives state 0, layout 2 gives state
// 1. Another value, such as 3, leaves the picture as it is.
void R7MeetingUI::setVideoLayout(int layout) {
    if (layout == 1)
        m_pR7Logo->setQssState(0, true);
    else if (layout == 2)
        m_pR7Logo->setQssState(1, true);
}

// This signal carries no device id, so the name is taken as it comes, unlike in the two slots
// below.
void R7MeetingUI::slot_r7DeviceNameChanged(QString name) { setDeviceName(name); }

void R7MeetingUI::slot_deviceNameSeted(uint64_t r7id, QString name, bool success) {
    // The answer may concern another device or a refused rename; either leaves the shown name
    // alone.
    if (success && r7id == m_deviceId) setDeviceName(name);
}

// Refreshes the name from a device list. A variant of another type is ignored, and so is a list
// without this device. The first match wins: with m_deviceId 42 and ids 7, 42, 42 the second
// entry's name is shown.
void R7MeetingUI::slot_localR7Device(QVariant var) {
    if (!var.canConvert<QVector<R7::R7DeviceInfo>>()) return;
    const auto devices = var.value<QVector<R7::R7DeviceInfo>>();
    for (const R7::R7DeviceInfo& d : devices) {
        if (d.r7id == m_deviceId) {
            // fromStdString() reads the bytes as UTF-8.
            setDeviceName(QString::fromStdString(d.name));
            return;
        }
    }
}

// Takes the meeting back to the PC: first the device is told to leave, then the controller is. The
// device id is read from MeetingStator before R7Exit() runs, so the request names the device that
// is current at the click.
void R7MeetingUI::onReturnPCBtnClicked() {
    qCDebug(lcMeeting) << " ------- onReturnPCBtnClicked ------";
    IConfDataContainer* container = R7AppContext::dataContainer();
    // Without a data container the request still goes out, with room number 0.
    const uint32_t roomNo = container ? static_cast<uint32_t>(container->GetCurrentRoomInfo()->LoginRoomNo) : 0;
    R7::R7BizService::getInstance()->r7exitMeeting(MeetingStator::getInstance()->currentR7Id64(), roomNo);
    if (MeetingController* manager = R7AppContext::meetingManager()) manager->R7Exit();
}

// Layout and time-zone answers are only logged; a failure there shows no toast, unlike in the
// setting slots below.
void R7MeetingUI::onR7SwitchVideoLayout(bool success) {
    qCDebug(lcMeeting) << "R7MeetingUI::onR7SwitchVideoLayout(bool success)" << success;
}

void R7MeetingUI::slot_r7SyncTimeZone(bool success) {
    qCDebug(lcMeeting) << "R7MeetingUI::slot_r7SyncTimeZone(bool success)" << success;
}

// One message serves resolution, camera, audio device and volume failures alike.
void R7MeetingUI::showSettingFailed() {
    VLToast::getInstance()->showToast(
        CVLLanguageManager::getInstance()->text(QStringLiteral("VL10532"), QStringLiteral("设置视频失败，请重试!")),
        500);
}

// A success changes nothing here: the resolution in the device record is not touched by this slot.
void R7MeetingUI::slot_setR7Resolution(bool success) {
    qCDebug(lcMeeting) << "R7MeetingUI::slot_setR7Resolution(bool success)" << success;
    if (!success) showSettingFailed();
}

void R7MeetingUI::slot_setR7ZoomCamera(bool success) {
    qCDebug(lcMeeting) << "R7MeetingUI::slot_setR7ZoomCamera(bool success)" << success;
    if (!success) showSettingFailed();
}

void R7MeetingUI::slot_setR7audioDevice(bool success, R7::R7DeviceInfoList deviceList) {
    qCDebug(lcMeeting) << "R7MeetingUI::slot_setR7audioDevice(bool success, R7::R7DeviceInfoList deviceList)"
                       << success;
    // Returning before the record is read keeps the old microphone and speaker after a refused
    // change.
    if (!success) {
        showSettingFailed();
        return;
    }
    MeetingStator* stator = MeetingStator::getInstance();
    // Works on a copy and stores it back whole, so the fields not set here, such as the volume,
    // keep their values. Changing the copy alone would have no effect on MeetingStator.
    R7::R7DeviceInfo info = stator->currentR7DeviceInfo();
    info.cur_mic = deviceList.cur_mic;
    info.cur_speaker = deviceList.cur_speaker;
    stator->setCurrentR7DeviceInfo(info);
    // The full list follows after the record, so the stator already holds the new microphone and
    // speaker when it handles the list.
    stator->slot_getR7DeviceInfoList(deviceList);
}

void R7MeetingUI::slot_setVolumn(bool sucess, int vol) {
    qCDebug(lcMeeting) << "R7MeetingUI::slot_setVolumn(bool sucess, int vol)" << sucess;
    if (!sucess) {
        showSettingFailed();
        return;
    }
    MeetingStator* stator = MeetingStator::getInstance();
    // The same copy, change and store as for the audio devices; here only the volume differs
    // afterwards.
    R7::R7DeviceInfo info = stator->currentR7DeviceInfo();
    info.volume = vol;
    stator->setCurrentR7DeviceInfo(info);
}

// Ends the device meeting when its device reports that it is no longer in one. With device 42
// current, (42, R7_STATE_FREE) leaves, while (42, R7_STATE_INMEETING) and (7, R7_STATE_OFFLINE) do
// nothing. No exit request is sent to the device, unlike with the button.
void R7MeetingUI::slot_r7StateChanged(uint64_t id, R7::Base::R7StateType type) {
    MeetingStator* stator = MeetingStator::getInstance();
    if (!stator->isR7Meeting()) return;
    // The comparison uses the stator's current device, not m_deviceId, which only serves the name
    // slots.
    if (id != stator->currentR7Id64() || type == R7::Base::R7_STATE_INMEETING) return;
    if (MeetingController* manager = R7AppContext::meetingManager()) manager->R7Exit();
}
