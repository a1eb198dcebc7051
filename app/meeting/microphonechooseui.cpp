/*
 * Fills a popup with two exclusive groups of radio buttons, microphones and speakers, and turns a
 * click on one into a device change. showPopup clears the rows, then shows either the meeting
 * device's audio kinds, taken from MeetingStator, or the computer's devices, taken from the
 * container, and checks the current choice. A click sends the new pair to the device, or applies
 * it through the container and writes the earlier parameters back when that fails; either way the
 * popup is hidden afterwards. While the object lives, a device refresh signal refills the rows and
 * a language change renews the captions.
 */
#include "meeting/microphonechooseui.h"

#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>

#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "medley/mediainterfaces.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/settingsside.h"
#include "widgets/messageboxmanage.h"

namespace {

// The fallbacks hold Chinese text and are decoded as UTF-8; read as Latin-1 they would come out
// garbled. The keys are plain ASCII, for which Latin-1 is enough.
QString text(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// Rows per group. Both fill paths limit what they show to this number, because the row arrays are
// indexed with a device index or an audio kind.
constexpr int kRows = 4;
constexpr int kNameChars = 260;

// A device name read into a zeroed buffer of 260 UTF-16 units, always ended.
template <typename Read>
QString deviceName(Read read) {
    std::array<char16_t, kNameChars + 1> buffer{};
    read(buffer.data());
    // The buffer has one unit more than kNameChars, so a name that fills all 260 units without a
    // terminator keeps its last character and still ends here.
    buffer[kNameChars] = 0;
    return QString::fromUtf16(buffer.data());
}

}  // namespace

// The widgets of the popup. The pointers are null until setupUi has run and own nothing: each
// widget is a child of the popup or of one of its boxes, so Qt deletes it with its parent.
// Position i in mics or speakers stands for device index i, or for audio kind i while the meeting
// is on a device.
struct MicrophoneChooseForm {
    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* groupBox_mic = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    std::array<QRadioButton*, kRows> mics{};
    QGroupBox* groupBox_speaker = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    std::array<QRadioButton*, kRows> speakers{};
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* settingBtn = nullptr;
    QLabel* label = nullptr;

    void setupUi(QWidget* popup) {
        popup->setObjectName(QStringLiteral("MicrophoneChooseUI"));
        popup->resize(332, 293);
        verticalLayout = new QVBoxLayout(popup);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        // With SetFixedSize the popup follows the layout's size hint, so it shrinks and grows as
        // rows are hidden and shown; the size given to resize above does not last.
        verticalLayout->setSizeConstraint(QLayout::SetFixedSize);
        auto group = [popup](const char* name) {
            auto* box = new QGroupBox(popup);
            box->setObjectName(QString::fromLatin1(name));
            box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
            box->setMinimumHeight(10);
            return box;
        };
        auto rows = [](QGroupBox* box, const char* layoutName, std::array<QRadioButton*, kRows>& out,
                       const char* const names[kRows]) {
            // The box is the parent of its four buttons. Radio buttons are exclusive among
            // siblings, so choosing a microphone leaves the speaker group alone.
            auto* layout = new QVBoxLayout(box);
            layout->setObjectName(QString::fromLatin1(layoutName));
            layout->setSizeConstraint(QLayout::SetFixedSize);
            // Only the left and top margins are replaced; the right and bottom ones stay as the
            // style set them.
            layout->setContentsMargins(25, 19, layout->contentsMargins().right(), layout->contentsMargins().bottom());
            for (int i = 0; i < kRows; ++i) {
                out[static_cast<size_t>(i)] = new QRadioButton(box);
                out[static_cast<size_t>(i)]->setObjectName(QString::fromLatin1(names[i]));
                out[static_cast<size_t>(i)]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
                layout->addWidget(out[static_cast<size_t>(i)]);
            }
            return layout;
        };
        // onRadioBtnClicked finds the clicked row by its object name, so the eight names in these
        // two tables must stay distinct.
        static const char* const micNames[kRows] = {"radioButton", "radioButton_2", "radioButton_3", "radioButton_4"};
        static const char* const speakerNames[kRows] = {"radioButton_5", "radioButton_6", "radioButton_7",
                                                        "radioButton_8"};
        groupBox_mic = group("groupBox_mic");
        verticalLayout_2 = rows(groupBox_mic, "verticalLayout_2", mics, micNames);
        verticalLayout->addWidget(groupBox_mic);
        groupBox_speaker = group("groupBox_speaker");
        verticalLayout_3 = rows(groupBox_speaker, "verticalLayout_3", speakers, speakerNames);
        verticalLayout->addWidget(groupBox_speaker);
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
        horizontalLayout->addWidget(settingBtn);
        label = new QLabel(widget);
        label->setObjectName(QStringLiteral("label"));
        horizontalLayout->addWidget(label);
        verticalLayout->addWidget(widget);
    }
};

MicrophoneChooseUI::MicrophoneChooseUI(QWidget* parent) : FloatChildUi(parent), m_form(new MicrophoneChooseForm) {
    m_form->setupUi(this);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowTitle(text("VL10509", "音频设置"));
    // clicked is emitted for a user's click but not for setChecked, so checking rows while the
    // popup is filled does not apply a device.
    for (QRadioButton* row : m_form->mics)
        connect(row, &QRadioButton::clicked, this, &MicrophoneChooseUI::onRadioBtnClicked);
    for (QRadioButton* row : m_form->speakers)
        connect(row, &QRadioButton::clicked, this, &MicrophoneChooseUI::onRadioBtnClicked);
    connect(m_form->settingBtn, &QPushButton::clicked, this, [this](bool) { onSettingBtnClicked(); });
    m_guard.connect(MeetingStator::getInstance(), &MeetingStator::sig_flushR7DeviceInfo, this,
                    &MicrophoneChooseUI::slot_flushR7DeviceInfo);
    m_form->mics[0]->setChecked(true);
    m_form->speakers[0]->setChecked(true);
    // The group titles and the button caption are set only in onLanguageChanged, so it has to run
    // once here, before any language change arrives.
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

// The listener and the signal connections go first, since both lead to methods that use m_form.
// Deleting m_form frees just the struct; the widgets go later with their parent.
MicrophoneChooseUI::~MicrophoneChooseUI() {
    CVLLanguageManager::getInstance()->removeListener(this);
    m_guard.disconnectAll();
    delete m_form;
}

// Valid for 0 to 3. Any other index makes at() throw std::out_of_range; a negative one becomes a
// huge size_t and is caught the same way.
QRadioButton* MicrophoneChooseUI::micRow(int i) const { return m_form->mics.at(static_cast<size_t>(i)); }
QRadioButton* MicrophoneChooseUI::speakerRow(int i) const { return m_form->speakers.at(static_cast<size_t>(i)); }
QGroupBox* MicrophoneChooseUI::speakerGroup() const { return m_form->groupBox_speaker; }
QPushButton* MicrophoneChooseUI::settingButton() const { return m_form->settingBtn; }

void MicrophoneChooseUI::openSettings(const QString& page, const QString& audioPage) {
    if (m_settingsOpener) {
        m_settingsOpener(page, audioPage);
        return;
    }
    SettingsSide::showSettingsPage(page, audioPage);
}

// May return null, which callers have to check.
IConfDataContainer* MicrophoneChooseUI::container() const {
    return m_container ? m_container : CoreServices::dataContainer();
}

// Hiding takes a row out of the layout, so rows that are not filled again need no space. The
// checked state is left as it is; whoever refills the rows calls checkRow afterwards.
void MicrophoneChooseUI::clearRows() {
    for (auto* group : {&m_form->mics, &m_form->speakers}) {
        for (QRadioButton* row : *group) {
            row->setText(QString());
            row->hide();
        }
    }
}

void MicrophoneChooseUI::showRow(QRadioButton* row, const QString& rowText) {
    row->setText(rowText);
    row->show();
}

// An exclusive group cannot be left with no row checked by unchecking one:
// the exclusivity is lifted for that moment.
static void checkRow(const std::array<QRadioButton*, kRows>& rows, int index) {
    // With row 0 checked and index 2, row 0 is unchecked first and row 2 is checked when the loop
    // reaches it. An index that matches no row, such as -1, leaves the whole group unchecked.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (static_cast<int>(i) == index) {
            rows[i]->setChecked(true);
        } else if (rows[i]->isChecked()) {
            rows[i]->setAutoExclusive(false);
            rows[i]->setChecked(false);
            rows[i]->setAutoExclusive(true);
        }
    }
}

// Expects rows already emptied by clearRows, because it only shows the kinds the device lists and
// hides none.
void MicrophoneChooseUI::fillFromDevice() {
    MeetingStator* stator = MeetingStator::getInstance();
    const R7::R7DeviceInfoList list = stator->r7DeviceInfoList();
    const R7::R7DeviceInfo device = stator->currentR7DeviceInfo();
    // An earlier ordinary meeting without a playback device may have hidden this box.
    m_form->groupBox_speaker->show();
    for (int kind : list.mics) {
        // The kind is used as the row index, so a kind outside 0 to 3 is skipped. Kinds 2 and 3
        // share the USB caption but have separate rows: a list of 0 and 2 shows the first and
        // third rows.
        if (kind < 0 || kind >= kRows) continue;
        const QString rowText = kind == 0   ? text("VL10022", "Bramble内置麦克风")
                                : kind == 1 ? QStringLiteral("HDMI")
                                            : text("VL10538", "USB外接麦克风");
        showRow(m_form->mics[static_cast<size_t>(kind)], rowText);
    }
    checkRow(m_form->mics, device.cur_mic);
    for (int kind : list.speakers) {
        if (kind < 0 || kind >= kRows) continue;
        const QString rowText = kind == 0   ? text("VL10539", "Bramble内置扬声器")
                                : kind == 1 ? QStringLiteral("HDMI")
                                            : text("VL10540", "USB外接扬声器");
        showRow(m_form->speakers[static_cast<size_t>(kind)], rowText);
    }
    checkRow(m_form->speakers, device.cur_speaker);
}

void MicrophoneChooseUI::showPopup() {
    qCDebug(lcMeeting) << "MicrophoneChooseUI::showPopup";
    // Comes before the early returns, so when there is no container or audio device the rows are
    // left empty and the popup is not opened.
    clearRows();
    IConfDataContainer* c = container();
    if (!c) return;
    if (MeetingStator::getInstance()->isR7Meeting()) {
        fillFromDevice();
        FloatChildUi::showPopup();
        return;
    }
    IAudioDevice* audio = c->GetAudioDevice();
    if (!audio) return;
    AudioParam param;
    if (IConfConfig* config = c->GetConfig()) config->ReadAudioParam(param);

    // Devices past the fourth are not listed.
    const int mics = std::min(audio->GetCaptureDeviceCount(), kRows);
    for (int i = 0; i < mics; ++i) {
        const QString name = deviceName([audio, i](char16_t* buffer) { audio->GetCaptureDeviceName(i, buffer); });
        // The first name is kept so that onLanguageChanged can put it back after emptying the
        // rows.
        if (i == 0) m_firstMicName = name;
        showRow(m_form->mics[static_cast<size_t>(i)], name);
    }
    // The configured index may point past the devices shown. With two microphones, 1 checks the
    // second row, while 5 gives -1 and no row is checked.
    checkRow(m_form->mics,
             param.AudioCapture < static_cast<uint32_t>(mics) ? static_cast<int>(param.AudioCapture) : -1);

    const int speakers = std::min(audio->GetPlayDeviceCount(), kRows);
    // Without a playback device the whole speaker box disappears, title included.
    m_form->groupBox_speaker->setVisible(speakers >= 1);
    for (int i = 0; i < speakers; ++i) {
        const QString name = deviceName([audio, i](char16_t* buffer) { audio->GetPlayDeviceName(i, buffer); });
        if (i == 0) m_firstSpeakerName = name;
        showRow(m_form->speakers[static_cast<size_t>(i)], name);
    }
    checkRow(m_form->speakers,
             param.AudioPlayer < static_cast<uint32_t>(speakers) ? static_cast<int>(param.AudioPlayer) : -1);
    m_form->mics[0]->setText(m_firstMicName);
    m_form->speakers[0]->setText(m_firstSpeakerName);
    FloatChildUi::showPopup();
}

void MicrophoneChooseUI::onRadioBtnClicked(bool checked) {
    if (!checked) return;
    // sender() is null unless a signal invoked this slot, so a direct call changes nothing.
    QObject* from = sender();
    if (!from) return;
    const QString name = from->objectName();
    int mic = -1;
    int speaker = -1;
    // The names are unique across both groups, so at most one of the two indexes is set:
    // "radioButton_7" gives speaker 2 and leaves mic at -1.
    for (int i = 0; i < kRows; ++i) {
        if (m_form->mics[static_cast<size_t>(i)]->objectName() == name) mic = i;
        if (m_form->speakers[static_cast<size_t>(i)]->objectName() == name) speaker = i;
    }
    if (mic < 0 && speaker < 0) return;
    // Only the clicked group's index moves, so these members record the last click in each group,
    // not necessarily the device in use.
    if (mic >= 0) m_micIndex = mic;
    if (speaker >= 0) m_speakerIndex = speaker;
    qCDebug(lcMeeting) << "MicrophoneChooseUI::onRadioBtnClicked" << m_micIndex << m_speakerIndex;

    // The group not clicked keeps its current device: the device's or the
    // configured one, not an index left from an earlier click.
    MeetingStator* stator = MeetingStator::getInstance();
    if (stator->isR7Meeting()) {
        const R7::R7DeviceInfo device = stator->currentR7DeviceInfo();
        const int micKind = mic >= 0 ? mic : device.cur_mic;
        const int speakerKind = speaker >= 0 ? speaker : device.cur_speaker;
        if (m_deviceAudio) {
            m_deviceAudio(stator->currentR7Id64(), micKind, speakerKind);
        } else {
            R7::R7BizService::getInstance()->setR7audioDevice(stator->currentR7Id64(), micKind, speakerKind);
        }
        hidePopup();
        return;
    }
    IConfDataContainer* c = container();
    IConfConfig* config = c ? c->GetConfig() : nullptr;
    AudioParam before;
    if (config) config->ReadAudioParam(before);
    // Starting from a copy keeps the other audio parameters, and leaves `before` intact for the
    // failure path below.
    AudioParam param = before;
    if (mic >= 0) param.AudioCapture = static_cast<uint32_t>(mic);
    if (speaker >= 0) param.AudioPlayer = static_cast<uint32_t>(speaker);
    param.AutoAdjust = 1;  // the switch that follows VAD
    // A missing container counts as a failure too, so the user still gets the message box.
    const int applied = c ? c->ApplyAudioParam(param) : 0;
    if (applied == 0) {
        // The configuration keeps the devices that worked.
        if (config) config->WriteAudioParam(before);
        MessageBoxInfo info;
        info.title = text("VL10522", "Velmora");
        info.text = text("VL10510", "音频设置失败!");
        info.iconType = 5;
        if (m_informationSink) {
            m_informationSink(std::move(info));
        } else {
            MessageboxManage::getInstance()->showInformation(std::move(info));
        }
    }
    hidePopup();
}

void MicrophoneChooseUI::onSettingBtnClicked() {
    // The popup is closed before the settings open.
    hidePopup();
    openSettings(QStringLiteral("Page_AudioSettingContainer"), QStringLiteral("Page_AudioSetting"));
}

// Refills the rows even while the popup is hidden, but moves it only when it is not hidden and
// nothing is shared.
void MicrophoneChooseUI::slot_flushR7DeviceInfo() {
    clearRows();
    fillFromDevice();
    if (isHidden()) return;
    const int shareMode = m_shareMode ? m_shareMode() : 0;
    // Rows may have come or gone, so the top is worked out again to keep the bottom edge on the
    // anchor: anchor y 700 and height 200 give y 500.
    if (shareMode == 0) move(m_anchor.x(), m_anchor.y() - height());
}

void MicrophoneChooseUI::onLanguageChanged() {
    // Row texts are emptied and only the two remembered first names return; the other rows get
    // their text at the next fill.
    for (auto* group : {&m_form->mics, &m_form->speakers}) {
        for (QRadioButton* row : *group) row->setText(QString());
    }
    m_form->mics[0]->setText(m_firstMicName);
    m_form->speakers[0]->setText(m_firstSpeakerName);
    setWindowTitle(text("VL10509", "音频设置"));
    m_form->settingBtn->setText(text("VL10509", "音频设置"));
    m_form->groupBox_mic->setTitle(text("VL10517", "麦克风"));
    m_form->groupBox_speaker->setTitle(text("VL10250", "扬声器"));
}
