/*
 * Offers the PC and the free devices, and turns the user's choice into a running or moved meeting.
 * Confirming the PC outside a meeting emits requestMeeting at once; a device is first asked for
 * control, and onGetR7ControlBack() then goes on, opens the check-code dialog or gives up.
 * m_pendingR7Id names the device whose answer is awaited, and answers for others are dropped.
 * Outside a meeting the outcome leaves through requestMeeting or cancelMeeting; during one, the
 * switch is made here directly. Each showing resets the choice in showEvent().
 */
#include "entry/r7startmeetingui.h"

#include <QCloseEvent>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include "conference/confrecords.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "devices/meetingstator.h"
#include "devices/r7appcontext.h"
#include "devices/r7bizservice.h"
#include "entry/iinformationbox.h"
#include "entry/r7checkui.h"
#include "entry/r7startmeetingcell.h"
#include "entry/r7windowflags.h"
#include "im/vlmeetingstatus.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/imeetingwindow.h"
#include "shell/logcategories.h"
#include "shell/meetingcontroller.h"
#include "shell/skinimages.h"
#include "shell/vlsignaler.h"
#include "widgets/vllabel.h"
#include "widgets/vlloadingwidget.h"
#include "widgets/vltitlebar.h"

namespace {
// Means "no answer awaited" in m_pendingR7Id and "this PC" in requestMeeting. An offered id is at
// most 0x7FFFFFFF, so it cannot collide with it.
constexpr uint64_t kNoDevice = UINT64_MAX;

QString tr7(const char* key, const char* def) {
    return CVLLanguageManager::getInstance()->text(QLatin1String(key), QString::fromUtf8(def));
}

// A missing data container counts as not being in a meeting.
bool inMeeting() {
    IConfDataContainer* container = R7AppContext::dataContainer();
    return container && container->IsInMeeting();
}

// A device can be offered only when its id survives the 32-bit keys of the
// chooser and the device state; 0 would read as the PC.
bool offerable(const R7::R7DeviceInfo& d) { return d.r7id != 0 && d.r7id <= 0x7FFFFFFFull; }
}  // namespace

R7StartMeetingUI::R7StartMeetingUI(QWidget* parent) : QDialog(parent) {
    initSkinImages();
    if (objectName().isEmpty()) setObjectName(QStringLiteral("R7StartMeetingUI"));
    resize(450, 455);
    m_ui.titileWidget = new VlTitleBar(this, true);
    m_ui.titileWidget->setObjectName(QStringLiteral("titileWidget"));
    m_ui.titileWidget->setGeometry(1, 1, 448, 38);
    m_ui.listWidget = new QListWidget(this);
    m_ui.listWidget->setObjectName(QStringLiteral("listWidget"));
    m_ui.listWidget->setGeometry(30, 100, 390, 280);
    m_ui.listWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_ui.confirmBtn = new QPushButton(this);
    m_ui.confirmBtn->setObjectName(QStringLiteral("confirmBtn"));
    m_ui.confirmBtn->setGeometry(200, 410, 100, 30);
    m_ui.confirmBtn->setProperty("type", QStringLiteral("left"));
    m_ui.cancelBtn = new QPushButton(this);
    m_ui.cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    m_ui.cancelBtn->setGeometry(310, 410, 100, 30);
    m_ui.cancelBtn->setProperty("type", QStringLiteral("right"));
    m_ui.lbl_devicelist = new QLabel(this);
    m_ui.lbl_devicelist->setObjectName(QStringLiteral("lbl_devicelist"));
    m_ui.lbl_devicelist->setGeometry(30, 60, 151, 25);
    QMetaObject::connectSlotsByName(this);

    m_ui.titileWidget->excludeSiblingButtons();
    m_ui.titileWidget->clearHandlers();
    m_ui.titileWidget->setVisibleItems(19);
    m_ui.titileWidget->setExitHandler([this] {
        onCancelBtnClicked();
        return true;
    });
    m_ui.titileWidget->titleLabel()->setText(tr7("VL10479", "选择会议设备"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowFlags(R7WindowFlags::dialogFlags());
    setWindowTitle(tr7("VL10479", "选择会议设备"));
    connect(m_ui.cancelBtn, &QPushButton::clicked, this, &R7StartMeetingUI::onCancelBtnClicked);
    connect(m_ui.confirmBtn, &QPushButton::clicked, this, &R7StartMeetingUI::onConfirmBtnClicked);
    // Moves the check mark; addPcRow() emits the same signal itself to mark the PC row.
    connect(m_ui.listWidget, &QListWidget::itemClicked, this, &R7StartMeetingUI::onListItemActived);
    R7::R7BizService* service = R7::R7BizService::getInstance();
    m_guard.connect(service, &R7::R7BizService::signal_getR7Control, this, &R7StartMeetingUI::onGetR7ControlBack);
    // The slot has two overloads, so the one that takes the start flag must be picked explicitly.
    m_guard.connect(service, &R7::R7BizService::signal_localFreeR7Device, this,
                    qOverload<QVector<R7::R7DeviceInfo>, bool>(&R7StartMeetingUI::onLocalFreeR7DeviceBack));
    // Has no parent widget; the unique_ptr owns it, so it lives as long as the chooser.
    m_pCheckUi = std::make_unique<R7CheckUI>();
    connect(m_pCheckUi.get(), &R7CheckUI::signal_close, this, &R7StartMeetingUI::cancelMeeting);
    m_selectedDeviceId = 0;
    m_pSpinner = new VLLoadingWidget(this, true, false);
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

R7StartMeetingUI::~R7StartMeetingUI() { CVLLanguageManager::getInstance()->removeListener(this); }

void R7StartMeetingUI::onLanguageChanged() {
    const QString title = tr7("VL10479", "选择会议设备");
    setWindowTitle(title);
    m_ui.titileWidget->titleLabel()->setText(title);
    m_ui.lbl_devicelist->setText(tr7("VL10429", "设备列表"));
    m_ui.confirmBtn->setText(tr7("VL10372", "确定"));
    m_ui.cancelBtn->setText(tr7("VL10170", "取消"));
}

// Empties the list and the item-to-row map together. takeItem() hands the item over to the caller,
// hence the delete; the row goes by deleteLater(), so events still being handled for it can
// finish.
void R7StartMeetingUI::clearDeviceList() {
    while (m_ui.listWidget->count() > 0) {
        QListWidgetItem* item = m_ui.listWidget->takeItem(0);
        if (QWidget* row = m_rows.take(item)) row->deleteLater();
        delete item;
    }
    m_rows.clear();
    // The marked row is going away; the next onListItemActived() would otherwise uncheck a deleted
    // widget.
    m_pMarkedRow = nullptr;
}

void R7StartMeetingUI::addPcRow() {
    auto* row = new R7StartMeetingCell;
    row->setPcDevice();
    auto* item = new QListWidgetItem;
    item->setSizeHint(row->size());
    m_ui.listWidget->addItem(item);
    m_ui.listWidget->setItemWidget(item, row);
    // Makes the PC the default: a confirm without any click picks this row.
    m_ui.listWidget->setCurrentItem(item);
    // Must come before the emit below, because onListItemActived() looks the row up in this map.
    m_rows.insert(item, row);
    row->setStyleSheet(QStringLiteral("QLabel#devicePictrueLabel{image: url(:/new/prefix1/image/skin/PCLogo.png);}"));
    // Selecting an item in code sends no itemClicked, so it is emitted here to set the check mark.
    emit m_ui.listWidget->itemClicked(item);
}

void R7StartMeetingUI::addDeviceRow(const R7::R7DeviceInfo& info) {
    auto* row = new R7StartMeetingCell;
    row->setDeviceInfo(info);
    auto* item = new QListWidgetItem;
    item->setSizeHint(row->size());
    m_ui.listWidget->addItem(item);
    m_ui.listWidget->setItemWidget(item, row);
    m_rows.insert(item, row);
}

void R7StartMeetingUI::resetDeviceList() {
    clearDeviceList();
    addPcRow();
}

// Rebuilds the list from the service's answer. Of the ids 0, 5 and 0x80000000 only 5 becomes a
// row; the other two are logged.
void R7StartMeetingUI::onLocalFreeR7DeviceBack(QVector<R7::R7DeviceInfo> vecR7Device, bool isStartMeeting) {
    resetDeviceList();
    QVector<R7::R7DeviceInfo> offered;
    for (const R7::R7DeviceInfo& d : vecR7Device) {
        if (offerable(d))
            offered.append(d);
        else
            qCWarning(lcMeeting) << "R7StartMeetingUI: device id out of range, not offered:" << d.r7id;
    }
    // With nothing to offer at a meeting start, the PC row, current since the reset, is confirmed
    // without asking the user. Outside a meeting this emits requestMeeting(false, kNoDevice).
    if (isStartMeeting && offered.isEmpty()) onConfirmBtnClicked();
    for (const R7::R7DeviceInfo& d : offered) addDeviceRow(d);
}

// A plain refresh passes false, so an empty list never confirms by itself.
void R7StartMeetingUI::onLocalFreeR7DeviceBack(QVector<R7::R7DeviceInfo> vecR7Device) {
    onLocalFreeR7DeviceBack(std::move(vecR7Device), false);
}

void R7StartMeetingUI::onListItemActived(QListWidgetItem* item) {
    R7StartMeetingCell* row = m_rows.value(item);
    // A click on the marked row leaves its mark on; going on would check the row and then uncheck
    // it again.
    if (!row || row == m_pMarkedRow) return;
    row->setChecked(true);
    if (m_pMarkedRow) m_pMarkedRow->setChecked(false);
    m_pMarkedRow = row;
}

// Releases the device that is current in MeetingStator, so it has to run before a new device takes
// its place.
void R7StartMeetingUI::leaveDeviceMeeting() {
    R7::R7BizService::getInstance()->r7exitMeeting(MeetingStator::getInstance()->currentR7Id64(), 0);
    if (MeetingController* manager = R7AppContext::meetingManager()) manager->R7Exit();
}

// Acts on the current row by where the meeting runs now. Outside a meeting, the PC starts at once
// and a device is asked for control. During one, choosing the present place just closes the
// dialog, and another choice moves the meeting.
void R7StartMeetingUI::onConfirmBtnClicked() {
    // Makes the first check-code prompt open empty instead of with the wrong-code tip.
    m_firstRequest = true;
    QListWidgetItem* item = m_ui.listWidget->currentItem();
    auto* row = item ? qobject_cast<R7StartMeetingCell*>(m_ui.listWidget->itemWidget(item)) : nullptr;
    if (!row) {
        close();
        return;
    }
    const int32_t id = row->deviceId();
    m_selectedDeviceId = id;
    m_pcChosen = (id == 0);
    if (!inMeeting()) {
        // Set before close() and the signals, because R7DeviceChooser's direct connections run
        // inside those calls.
        m_confirmed = true;
        if (m_pcChosen) {
            // Closing first is fine for R7DeviceChooser: it puts its check of a plain close off to
            // the next event loop turn, and by then requestMeeting has given the answer.
            close();
            emit requestMeeting(false, kNoDevice);
        } else {
            requestR7Control();
        }
        return;
    }
    MeetingStator* stator = MeetingStator::getInstance();
    if (!stator->isR7Meeting()) {
        if (m_pcChosen) {
            close();
            return;
        }
        m_confirmed = true;
        requestR7Control();
        return;
    }
    // The meeting already runs on this device.
    if (stator->currentR7Id() == id) {
        close();
        return;
    }
    m_confirmed = true;
    // From a device back to the PC no control is needed; leaving the device is the whole move.
    if (m_pcChosen) {
        close();
        leaveDeviceMeeting();
        return;
    }
    // From one device to another, the old one is left before the new one has answered.
    leaveDeviceMeeting();
    requestR7Control();
}

void R7StartMeetingUI::requestR7Control() {
    uint64_t userId = 0;
    MeetingController* manager = R7AppContext::meetingManager();
    IConfDataContainer* container = R7AppContext::dataContainer();
    if (manager && manager->entryMode() == 1 && container && container->GetUserManager())
        userId = container->GetUserManager()->GetLocalUserID();
    const uint64_t id = MeetingStator::widen(m_selectedDeviceId);
    // Stored before the send, so that an answer arriving during the call is already recognised.
    m_pendingR7Id = id;
    if (R7::R7BizService::getInstance()->getR7Control(id, false, QString(), userId)) {
        m_pSpinner->start();
        return;
    }
    m_pendingR7Id = kNoDevice;
    // The message box may reply after the dialog is gone; the guarded pointer turns that into a
    // no-op.
    QPointer<R7StartMeetingUI> self(this);
    showBox("VL10393", "网络异常", [self] {
        if (!self) return;
        self->close();
        emit self->cancelMeeting();
    });
}

// Handles the answers to both requests, the first one and the one repeated with a check code. Both
// spinners are stopped because either dialog may have sent it.
void R7StartMeetingUI::onGetR7ControlBack(uint64_t r7id, bool sucess, R7::User::GetR7ControlRsp rsp) {
    // Once the user has cancelled or the chooser was shown again, a late answer matches nothing
    // and ends here.
    if (m_pendingR7Id == kNoDevice || r7id != m_pendingR7Id) {
        qCDebug(lcMeeting) << "R7StartMeetingUI: control answer for" << r7id << "not awaited, ignored";
        return;
    }
    m_pSpinner->stop();
    close();
    m_pCheckUi->stopLoading();
    if (sucess) {
        m_pendingR7Id = kNoDevice;
        m_pCheckUi->close();
        if (!inMeeting()) {
            emit requestMeeting(true, r7id);
            return;
        }
        R7::R7BizService* service = R7::R7BizService::getInstance();
        service->r7SyncTimeZone(GuiCommon::timeZoneName(), MeetingStator::getInstance()->currentR7Id64());
        IConfDataContainer* container = R7AppContext::dataContainer();
        const uint64_t userId = container->GetUserManager() ? container->GetUserManager()->GetLocalUserID() : 0;
        const uint32_t roomNo = static_cast<uint32_t>(container->GetCurrentRoomInfo()->LoginRoomNo);
        // The meeting window changes to its loading state only after the join request could be
        // sent.
        if (service->r7joinMeeting(r7id, userId, roomNo)) {
            MeetingController* manager = R7AppContext::meetingManager();
            if (IMeetingWindow* ui = manager ? manager->meetingWindow() : nullptr) {
                ui->setLoadingMode(4);
                ui->fakeShow(false);
            }
        }
        return;
    }
    switch (rsp.state()) {
        case R7::Base::R7_STATE_OFFLINE:
            showBox("VL10028", "Bramble离线", [] {});
            break;
        case R7::Base::R7_STATE_INMEETING:
            showBox("VL10024", "Bramble忙碌中", [] {});
            break;
        // These refusals ask for a check code. Example: the first answer opens an empty prompt and
        // clears m_firstRequest; a wrong code brings a second answer, which now shows the tip.
        case R7::Base::R7_STATE_FREE:
        case R7::Base::R7_STATE_USED:
            m_pCheckUi->setDeviceId(m_selectedDeviceId);
            if (m_firstRequest)
                m_pCheckUi->resetInput();
            else
                m_pCheckUi->showTip(tr7("VL10533", "校验码错误，请重新输入"));
            m_firstRequest = false;
            m_pCheckUi->show();
            // Returns with m_pendingR7Id still set, since the answer to the code will carry the
            // same device id.
            return;
        default:
            break;
    }
    // Offline, busy and unknown states end the attempt as given up.
    m_pendingR7Id = kNoDevice;
    m_pCheckUi->close();
    emit cancelMeeting();
}

void R7StartMeetingUI::onCancelBtnClicked() {
    if (!inMeeting()) {
        emit VLSignaler::getInstance()->sig_meeting_end();
        if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->setMeetingUIStatus(true);
    }
    // Cleared before closing, so a control answer still on its way cannot start a meeting after
    // the cancel.
    m_pendingR7Id = kNoDevice;
    close();
    emit cancelMeeting();
}

// Shows a message, then closes the dialog and runs the reply. Without a message box both happen at
// once, so callers get their reply either way. The reply runs even if the dialog has died, so it
// must guard its own use of it.
void R7StartMeetingUI::showBox(const char* key, const char* def, std::function<void()> reply) {
    const QString title = tr7("VL10522", "Velmora");
    const QString text = tr7(key, def);
    QPointer<R7StartMeetingUI> self(this);
    auto closeThenReply = [self, reply] {
        if (self) self->close();
        reply();
    };
    if (IInformationBox* box = R7AppContext::informationBox()) {
        box->showInformation(4, title, text, closeThenReply);
    } else {
        qCWarning(lcMeeting) << "R7StartMeetingUI:" << key << "(no message box)";
        closeThenReply();
    }
}

void R7StartMeetingUI::clearClosedByOther() { m_closedByOther = false; }

void R7StartMeetingUI::closeByOther() {
    // Must precede close(): closeEvent() emits the closed signal, and R7DeviceChooser reads this
    // flag inside that call to tell a foreign close from the user's own.
    m_closedByOther = true;
    close();
}

void R7StartMeetingUI::showEvent(QShowEvent* event) {
    // A new use: nothing confirmed yet, no answer awaited.
    m_confirmed = false;
    m_pcChosen = false;
    m_pendingR7Id = kNoDevice;
    QDialog::showEvent(event);
    // The tray menu is off while the chooser is open; closeEvent() turns it on again.
    emit VLSignaler::getInstance()->sig_systemTrayMenuShow(false);
    activateWindow();
}

void R7StartMeetingUI::closeEvent(QCloseEvent* event) {
    emit VLSignaler::getInstance()->sig_r7StartMeetingUIClosed();
    emit VLSignaler::getInstance()->sig_systemTrayMenuShow(true);
    QDialog::closeEvent(event);
}

void R7StartMeetingUI::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // Goes through the cancel button so that cancelMeeting is sent; QDialog's own Escape
        // handling would only reject the dialog.
        m_ui.cancelBtn->click();
    }
    QDialog::keyPressEvent(event);
}
