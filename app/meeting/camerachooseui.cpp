/*
 * Fills a popup with the names of the capture devices and moves the configuration, and an open
 * local video, to the one picked. showPopup reads the configured index, marks its row and keeps it
 * in m_currentIndex; onRadioBtnClicked compares a pick with that value, lets the host check the
 * camera and then writes the index back. The mark is put back when the check fails. The container
 * and the host are looked up on each use, because either may be absent, and the callers test for
 * null. In an R7 meeting the list is one fixed row and a click changes no configuration.
 */
#include "meeting/camerachooseui.h"

#include <QDateTime>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>

#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/iconfconfig.h"
#include "devices/meetingstator.h"
#include "medley/mediainterfaces.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingui.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/meetingside.h"
#include "shell/settingsside.h"
#include "widgets/vltoast.h"

namespace {

// The fallbacks are Chinese literals and so are read as UTF-8; the keys are plain Latin-1.
QString text(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

constexpr int kRows = 4;
constexpr int kNameChars = 260;
constexpr qint64 kToastGapSeconds = 5;
constexpr int kToastMs = 5000;

}  // namespace

// Holds pointers only: the widgets belong to their Qt parents, so deleting the form does not
// delete them.
struct CameraChooseForm {
    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* cameraGroupBox = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    std::array<QRadioButton*, kRows> rows{};
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* settingBtn = nullptr;
    QLabel* label = nullptr;

    void setupUi(QWidget* popup) {
        popup->setObjectName(QStringLiteral("CameraChooseUI"));
        popup->resize(282, 185);
        verticalLayout = new QVBoxLayout(popup);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        // The popup is held at its layout's size hint, so it shrinks and grows with the rows
        // shown, whatever resize set above.
        verticalLayout->setSizeConstraint(QLayout::SetFixedSize);
        cameraGroupBox = new QGroupBox(popup);
        cameraGroupBox->setObjectName(QStringLiteral("cameraGroupBox"));
        verticalLayout_2 = new QVBoxLayout(cameraGroupBox);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSizeConstraint(QLayout::SetFixedSize);
        verticalLayout_2->setContentsMargins(25, 19, verticalLayout_2->contentsMargins().right(),
                                             verticalLayout_2->contentsMargins().bottom());
        for (int i = 0; i < kRows; ++i) {
            QRadioButton* row = new QRadioButton(cameraGroupBox);
            // The names run from radioButton_1 to radioButton_4. onRadioBtnClicked finds the
            // picked row by this name, so each must stay unique.
            row->setObjectName(QStringLiteral("radioButton_%1").arg(i + 1));
            row->setAutoExclusive(true);
            verticalLayout_2->addWidget(row);
            rows[static_cast<size_t>(i)] = row;
        }
        verticalLayout->addWidget(cameraGroupBox);
        widget = new QWidget(popup);
        widget->setObjectName(QStringLiteral("widget"));
        widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        horizontalLayout = new QHBoxLayout(widget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        horizontalLayout->setSizeConstraint(QLayout::SetFixedSize);
        settingBtn = new QPushButton(widget);
        settingBtn->setObjectName(QStringLiteral("settingBtn"));
        settingBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        horizontalLayout->addWidget(settingBtn);
        label = new QLabel(widget);
        label->setObjectName(QStringLiteral("label"));
        horizontalLayout->addWidget(label);
        verticalLayout->addWidget(widget);
    }
};

CameraChooseUI::CameraChooseUI(QWidget* parent)
    : FloatChildUi(parent), m_form(new CameraChooseForm), m_clock([] { return QDateTime::currentSecsSinceEpoch(); }) {
    m_form->setupUi(this);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowTitle(text("VL10261", "摄像头设置"));
    // clicked, not toggled: setChecked emits no clicked, so checkRow can move the mark without
    // starting a camera switch.
    for (QRadioButton* row : m_form->rows)
        connect(row, &QRadioButton::clicked, this, &CameraChooseUI::onRadioBtnClicked);
    connect(m_form->settingBtn, &QPushButton::clicked, this, [this](bool) { onSettingBtnClicked(); });
    m_form->rows[0]->setChecked(true);
    // The gap between toasts counts from construction too: with a stamp of 100, a failure at 105
    // stays silent and one at 106 is shown.
    m_lastToast = m_clock();
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

CameraChooseUI::~CameraChooseUI() {
    CVLLanguageManager::getInstance()->removeListener(this);
    delete m_form;
}

// The stamp is taken anew because a time from the previous clock cannot be compared with the new
// one. The function is called at once, so it must not be empty.
void CameraChooseUI::setClock(std::function<qint64()> clock) {
    m_clock = std::move(clock);
    m_lastToast = m_clock();
}

// at() throws for an index outside 0 to 3; a negative one becomes a huge size_t and throws as
// well.
QRadioButton* CameraChooseUI::row(int i) const { return m_form->rows.at(static_cast<size_t>(i)); }
QPushButton* CameraChooseUI::settingButton() const { return m_form->settingBtn; }

void CameraChooseUI::openSettings(const QString& page, const QString& audioPage) {
    if (m_settingsOpener) {
        m_settingsOpener(page, audioPage);
        return;
    }
    SettingsSide::showSettingsPage(page, audioPage);
}

IConfDataContainer* CameraChooseUI::container() const {
    return m_container ? m_container : CoreServices::dataContainer();
}

IMeetingUiHost* CameraChooseUI::host() const {
    if (m_host) return m_host;
    return MeetingSide::meetingManager();
}

// A missing container, user manager or local user counts as a closed video, so the caller then
// restarts nothing.
bool CameraChooseUI::localVideoOpen() const {
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    RoomUserInfo local;
    return users && users->GetLocalUser(local) && local.VideoChannels.HasStateDone();
}

// Marks one row and clears the others. Qt refuses to uncheck the checked button of an exclusive
// group, so exclusivity is lifted for the moment of clearing. With row 0 checked and index 2, row
// 0 is cleared first and row 2 checked after it.
void CameraChooseUI::checkRow(int index) {
    for (int i = 0; i < kRows; ++i) {
        QRadioButton* r = m_form->rows[static_cast<size_t>(i)];
        if (i == index) {
            r->setChecked(true);
        } else if (r->isChecked()) {
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(true);
        }
    }
}

void CameraChooseUI::showPopup() {
    qCDebug(lcMeeting) << "CameraChooseUI::showPopup";
    // Every row is emptied and hidden first; otherwise an opening with one camera would still show
    // the rows of an earlier one with three.
    for (QRadioButton* r : m_form->rows) {
        r->setText(QString());
        r->hide();
    }
    if (MeetingStator::getInstance()->isR7Meeting()) {
        m_form->rows[0]->setText(text("VL10553", "Bramble摄像头"));
        checkRow(0);
        m_form->rows[0]->show();
        FloatChildUi::showPopup();
        return;
    }
    IConfDataContainer* c = container();
    // Without a container the popup does not open at all, whereas a missing video device still
    // opens it, with no camera rows.
    if (!c) return;
    IConfConfig* config = c->GetConfig();
    AVParam av;
    if (config) config->ReadAVParam(av);
    IVideoDevice* camera = c->GetVideoDevice(static_cast<int>(av.DefaultVideoCapIndex));
    if (camera) {
        const int count = std::min(camera->GetCaptureDevCount(), kRows);
        for (int i = 0; i < count; ++i) {
            std::array<char16_t, kNameChars + 1> buffer{};
            camera->GetCaptureDevName(i, buffer.data());
            // fromUtf16 gets no length here and reads up to a zero, so the last element is forced
            // to zero to end the name inside the array.
            buffer[kNameChars] = 0;
            m_form->rows[static_cast<size_t>(i)]->setText(QString::fromUtf16(buffer.data()));
            m_form->rows[static_cast<size_t>(i)]->show();
        }
        // An index past the listed rows falls back to the first: with two cameras, a configured 3
        // exceeds 1 and gives 0, while a configured 1 stays. With no cameras the result is 0 too.
        const int selection =
            static_cast<int>(av.DefaultVideoCapIndex) > count - 1 ? 0 : static_cast<int>(av.DefaultVideoCapIndex);
        m_currentIndex = selection;
        checkRow(selection);
        if (selection != static_cast<int>(av.DefaultVideoCapIndex) && config) {
            // The configured camera is gone: the first takes its place, and
            // an open local video moves to it.
            IUserManager* users = c->GetUserManager();
            RoomUserInfo local;
            if (users && users->GetLocalUser(local)) {
                // Read before the video is switched off, since the second switch below must depend
                // on the state the user had.
                const bool open = local.VideoChannels.HasStateDone();
                IMeetingUiHost* h = host();
                if (open && h) h->switchVideoState(0);
                av.DefaultVideoCapIndex = static_cast<uint32_t>(selection);
                config->WriteAVParam(av);
                if (open && h) h->switchVideoState(2);
            }
        }
    }
    FloatChildUi::showPopup();
}

void CameraChooseUI::onRadioBtnClicked(bool checked) {
    if (!checked) return;
    hidePopup();
    // sender() is null when the slot is called directly rather than by a signal; such a call only
    // hides the popup.
    QObject* from = sender();
    if (!from) return;
    if (MeetingStator::getInstance()->isR7Meeting()) return;
    int chosen = -1;
    for (int i = 0; i < kRows; ++i) {
        if (m_form->rows[static_cast<size_t>(i)]->objectName() == from->objectName()) chosen = i;
    }
    if (chosen < 0) return;
    // Records the pick even if the check below refuses it; m_currentIndex moves only once the
    // configuration is written.
    m_chosenIndex = chosen;
    qCDebug(lcMeeting) << "CameraChooseUI::onRadioBtnClicked" << chosen << m_currentIndex;
    if (chosen == m_currentIndex) return;
    IMeetingUiHost* h = host();
    // A missing host counts as a failed check, so h is not null in the code after this block.
    if (!h || !h->checkCamera(chosen)) {
        // The click has already moved the mark, so it goes back to the camera still in use, even
        // when the toast is held back.
        checkRow(m_currentIndex);
        const qint64 now = m_clock();
        if (now - m_lastToast > kToastGapSeconds) {
            QWidget* anchor = m_toastAnchor;
            if (!anchor && MeetingSide::meetingManager()) anchor = MeetingSide::meetingManager()->meetingWindow();
            VLToast::getInstance()->showToastOnWidget(anchor, text("VL10034", "打开视频失败，请在设置中选择其它摄像头"),
                                                      kToastMs);
            m_lastToast = now;
        }
        return;
    }
    IConfDataContainer* c = container();
    IConfConfig* config = c ? c->GetConfig() : nullptr;
    if (!config) return;
    AVParam av;
    config->ReadAVParam(av);
    if (static_cast<int>(av.DefaultVideoCapIndex) == chosen) return;
    // The local video keeps its state: only an open one is restarted on the
    // new camera.
    const bool open = localVideoOpen();
    // The order matters: the video stops, the new index is written, and only then does the video
    // start again.
    if (open) h->switchVideoState(0);
    av.DefaultVideoCapIndex = static_cast<uint32_t>(chosen);
    config->WriteAVParam(av);
    m_currentIndex = chosen;
    if (open) h->switchVideoState(2);
}

void CameraChooseUI::onSettingBtnClicked() {
    IConfDataContainer* c = container();
    if (c) {
        AVParam av;
        if (IConfConfig* config = c->GetConfig()) config->ReadAVParam(av);
        IVideoDevice* camera = c->GetVideoDevice(static_cast<int>(av.DefaultVideoCapIndex));
        // With a single camera, opening the settings also picks it. Emitting the row's signal
        // makes that row the sender; a direct call of the slot would match no row. The slot runs
        // to its end before the settings open.
        if (camera && camera->GetCaptureDevCount() == 1) emit m_form->rows[0]->clicked(true);
    }
    hidePopup();
    openSettings(QStringLiteral("Page_VideoSetting"), QStringLiteral("PhoneCallContent"));
}

// Camera names come from the devices and are left alone; the fixed R7 label is looked up again at
// the next showPopup.
void CameraChooseUI::onLanguageChanged() {
    setWindowTitle(text("VL10261", "摄像头设置"));
    m_form->settingBtn->setText(text("VL10261", "摄像头设置"));
    m_form->cameraGroupBox->setTitle(text("VL10260", "摄像头"));
}
