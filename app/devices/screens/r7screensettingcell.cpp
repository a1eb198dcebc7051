/*
 * Implements one display row on top of a private object that holds its widgets, user ids and
 * identify window. User actions leave as signals, while the controller's userLeave and
 * userDataState signals come in and adjust the row. The select button is usable only while the
 * display is switched on and video is chosen, and several paths recompute that. The identify
 * window is a separate top-level window with its own timer, which the row must close itself.
 */
#include "devices/screens/r7screensettingcell.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopWidget>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWindow>

#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "devices/r7appcontext.h"
#include "shell/cvllanguagemanager.h"
#include "shell/meetingcontroller.h"
#include "shell/meetingscreens.h"
#include "vlclock/vldelaytimer.h"

namespace {
QString lan(const char* key, const char* text) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(text));
}
// Null when there is no data container yet; callers check for it.
IUserManager* userManager() {
    IConfDataContainer* container = R7AppContext::dataContainer();
    return container ? container->GetUserManager() : nullptr;
}
constexpr int kIdentifyMs = 3000;
}  // namespace

class R7ScreenSettingCellPrivate {
public:
    R7ScreenSettingCell* q = nullptr;
    int screenIndex = -1;
    QVector<long> userIds;
    bool identifyShown = false;
    // The window deletes itself on close, so a QPointer is used: it turns null instead of
    // dangling.
    QPointer<QWidget> identifyWindow;
    VLDelayTimer identifyTimer;
    QCheckBox* checkBox = nullptr;
    QPushButton* identify = nullptr;
    QRadioButton* video = nullptr;
    QRadioButton* desk = nullptr;
    QPushButton* selectVideo = nullptr;
    QButtonGroup* group = nullptr;
    QMetaObject::Connection leave, dataState;

    // The local user presents the desktop or whiteboard.
    static bool localPresents() {
        IUserManager* m = userManager();
        return m && m->GetDataUserID() == m->GetLocalUserID();
    }

    // Needs q to be set, since the widgets are parented to it or its children and so are freed
    // with the row.
    void build() {
        q->resize(598, 128);
        auto* column = new QWidget(q);
        column->setObjectName(QStringLiteral("verticalWidget"));
        column->setGeometry(0, 0, 591, 131);
        auto* vertical = new QVBoxLayout(column);
        vertical->setObjectName(QStringLiteral("verticalLayout"));
        vertical->setSpacing(6);
        // The style's default margins are read first so that only chosen sides are replaced; here
        // the left one stays.
        const QMargins m = vertical->contentsMargins();
        vertical->setContentsMargins(m.left(), 15, 55, 1);

        auto* first = new QHBoxLayout;
        first->setObjectName(QStringLiteral("horizontalLayout"));
        first->setSpacing(14);
        const QMargins fm = first->contentsMargins();
        first->setContentsMargins(55, fm.top(), 55, fm.bottom());
        checkBox = new QCheckBox(column);
        checkBox->setObjectName(QStringLiteral("checkBoxExtScreen"));
        checkBox->setMinimumSize(20, 20);
        first->addWidget(checkBox);
        first->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        identify = new QPushButton(column);
        identify->setObjectName(QStringLiteral("r7setting_btn_identify"));
        identify->setMinimumSize(100, 30);
        identify->setProperty("type", QStringLiteral("right"));
        first->addWidget(identify);
        vertical->addLayout(first);

        auto* second = new QHBoxLayout;
        second->setObjectName(QStringLiteral("horizontalLayout_2"));
        const QMargins sm = second->contentsMargins();
        second->setContentsMargins(sm.left(), 5, sm.right(), sm.bottom());
        auto* groupBox = new QWidget(column);
        groupBox->setObjectName(QStringLiteral("groupBox"));
        auto* radios = new QVBoxLayout(groupBox);
        radios->setObjectName(QStringLiteral("layout_radio"));
        radios->setSpacing(16);
        const QMargins rm = radios->contentsMargins();
        radios->setContentsMargins(90, 5, rm.right(), 5);
        video = new QRadioButton(groupBox);
        video->setObjectName(QStringLiteral("r7setting_radio_video"));
        // Checked before the group and the connections exist, so no handler runs for this initial
        // choice.
        video->setChecked(true);
        desk = new QRadioButton(groupBox);
        desk->setObjectName(QStringLiteral("r7setting_radio_deskorwb"));
        // The 16 is a stretch factor, not a gap; the gap comes from setSpacing().
        radios->addWidget(video, 16);
        radios->addWidget(desk);
        radios->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
        second->addWidget(groupBox);
        second->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        auto* third = new QVBoxLayout;
        third->setObjectName(QStringLiteral("verticalLayout_3"));
        const QMargins tm = third->contentsMargins();
        third->setContentsMargins(tm.left(), 0, tm.right(), tm.bottom());
        selectVideo = new QPushButton(column);
        selectVideo->setObjectName(QStringLiteral("r7setting_btn_selectvideo"));
        selectVideo->setMinimumSize(100, 30);
        selectVideo->setProperty("type", QStringLiteral("right"));
        third->addWidget(selectVideo);
        third->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        second->addLayout(third);
        vertical->addLayout(second);

        group = new QButtonGroup(q);
        group->setObjectName(QStringLiteral("r7setting_btnGroup_display"));
        group->setExclusive(true);
        // The ids match the display types 0 and 1 that refreshState() compares, and the idToggled
        // handler relies on 0 being video.
        group->addButton(video, 0);
        group->addButton(desk, 1);
    }

    QString title(bool isPrimary) const {
        // Display 2 gives "扩展显示器2". Using replace() instead of arg() lets a translation without %1
        // pass through unchanged.
        QString text = lan("VL10294", "扩展显示器%1").replace(QStringLiteral("%1"), QString::number(screenIndex));
        if (isPrimary) text += lan("VL10546", "（主显示器）");
        return text;
    }

    void setTexts(bool isPrimary) {
        checkBox->setText(title(isPrimary));
        identify->setText(lan("VL10438", "识别"));
        selectVideo->setText(lan("VL10482", "选择视频"));
        desk->setText(lan("VL10319", "桌面/白板"));
        q->refreshVideoText();
    }

    // Also called from the destructor with no window open, hence the null check. close() disposes
    // of the window through WA_DeleteOnClose.
    void endIdentify() {
        identifyTimer.stop();
        identifyShown = false;
        if (identifyWindow) identifyWindow->close();
        identifyWindow = nullptr;
    }
};

R7ScreenSettingCell::R7ScreenSettingCell(QWidget* parent)
    : QWidget(parent), m_d(std::make_unique<R7ScreenSettingCellPrivate>()) {
    m_d->q = this;
    setObjectName(QStringLiteral("R7ScreenSettingCell"));
    m_d->build();
    setAttribute(Qt::WA_AlwaysShowToolTips);
    m_d->identifyTimer.setSingleShot(true);
    m_d->identifyTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_d->identifyTimer, &VLDelayTimer::timeout, this, [this] {
        if (m_d->identifyWindow) m_d->endIdentify();
    });
    // A change of choice reports both buttons, so the state is worked out afresh each time. Going
    // to the desktop, both reports disable the button because video is no longer checked. Going
    // back, Qt reports the desktop button's release first and then id 0 with video checked, which
    // enables it.
    connect(m_d->group, &QButtonGroup::idToggled, this, [this](int id, bool) {
        m_d->selectVideo->setEnabled(m_d->checkBox->isChecked() && id == 0 && m_d->video->isChecked());
    });
    // clicked fires for user clicks but not for setChecked(), so refreshState() can move the radio
    // buttons without these two signals being sent.
    connect(m_d->desk, &QRadioButton::clicked, this, &R7ScreenSettingCell::signal_selectDeskOrWB);
    connect(m_d->video, &QRadioButton::clicked, this, &R7ScreenSettingCell::signal_selectDeskOrVideo);
    connect(m_d->selectVideo, &QPushButton::clicked, this, &R7ScreenSettingCell::signal_selectVideoBtnClick);
    // Unlike clicked, stateChanged also fires when setChecked() changes the box, so
    // setScreenChecked() can emit the signal too.
    connect(m_d->checkBox, &QCheckBox::stateChanged, this, [this](int state) {
        emit signal_checkedDisplayScreen(state != 0);
        setControlsEnabled(state != 0);
    });
    if (MeetingController* manager = R7AppContext::meetingManager()) {
        m_d->leave = connect(manager, &MeetingController::userLeave, this, &R7ScreenSettingCell::onUserLeave);
        m_d->dataState =
            connect(manager, &MeetingController::userDataState, this, &R7ScreenSettingCell::OnUserDataState);
    }
    connect(m_d->identify, &QPushButton::clicked, this, &R7ScreenSettingCell::showIdentify);
    setControlsEnabled(false);
    m_d->setTexts(false);
    CVLLanguageManager::getInstance()->addListener(this);
}

R7ScreenSettingCell::~R7ScreenSettingCell() {
    // Cut here because m_d is destroyed before QObject's own destructor would drop the
    // connections, and the slots use m_d.
    disconnect(m_d->leave);
    disconnect(m_d->dataState);
    // The identify window has no parent; without this it would stay on the display if the rows
    // were rebuilt within its 3000 ms.
    m_d->endIdentify();
    CVLLanguageManager::getInstance()->removeListener(this);
}

void R7ScreenSettingCell::setScreen(int index, bool isPrimary) {
    m_d->screenIndex = index;
    m_d->checkBox->setText(m_d->title(isPrimary));
}

void R7ScreenSettingCell::setScreenChecked(bool on) {
    m_d->checkBox->setChecked(on);
    // setChecked() emits nothing when the value is unchanged, so the controls are set directly as
    // well.
    setControlsEnabled(on);
}

// Call after setScreen(), since the display type is looked up by index. Types other than 0 and 1
// leave the radio buttons as they are. The presenter state comes last and wins: with type 1 and
// DataState 2, the desktop is checked first, then OnUserDataState() hides it, returns to video and
// emits signal_selectDeskOrVideo.
void R7ScreenSettingCell::refreshState() {
    RoomUserInfo local;
    IUserManager* m = userManager();
    if (m) m->GetLocalUser(local);
    if (m && local.DataState == 2) m_d->desk->setEnabled(false);
    if (MeetingController* manager = R7AppContext::meetingManager()) {
        const int type = manager->getDisplayTypeBy(m_d->screenIndex);
        if (type == 0) {
            m_d->video->setChecked(true);
        } else if (type == 1) {
            m_d->desk->setChecked(true);
        }
    }
    refreshVideoText();
    if (m) OnUserDataState(local.UserID, local.DataState);
}

void R7ScreenSettingCell::setUsers(const QVector<long>& ids) {
    m_d->userIds = ids;
    refreshVideoText();
}

QVector<long> R7ScreenSettingCell::users() const { return m_d->userIds; }

void R7ScreenSettingCell::refreshVideoText() {
    // Three chosen users give "视频(3)". arg() applies only to the bracketed part, so a percent sign
    // in the translation is left alone.
    m_d->video->setText(lan("VL10419", "视频") + QStringLiteral("(%1)").arg(m_d->userIds.size()));
}

// The desktop choice also stays off while the local user presents. The identify button is not
// touched, so a display can be identified while switched off.
void R7ScreenSettingCell::setControlsEnabled(bool on) {
    m_d->video->setEnabled(on);
    m_d->desk->setEnabled(on && !R7ScreenSettingCellPrivate::localPresents());
    m_d->selectVideo->setEnabled(on && m_d->video->isChecked());
}

// Does nothing for an index outside the current displays, such as the initial -1. The window is
// sized from the display's height and centred on it: for 1920 x 1080 at (1920, 0), h is about
// 799.2, the window is 599 x 799, and its corner is at 1920 + 960 - 299 = 2581 and 540 - 399 =
// 141.
void R7ScreenSettingCell::showIdentify() {
    if (m_d->identifyShown) return;
    if (m_d->screenIndex < 0 || m_d->screenIndex >= MeetingScreens::count()) return;
    const QRect geometry = MeetingScreens::geometry(m_d->screenIndex);
    const QList<QScreen*> screens = QGuiApplication::screens();
    // May be null if Qt lists fewer screens; the window is then placed by move() alone.
    QScreen* screen = m_d->screenIndex < screens.size() ? screens.at(m_d->screenIndex) : nullptr;
    const double h = geometry.height() * 0.74;
    auto* label = new QLabel(QString::number(m_d->screenIndex));
    auto* shadow = new QGraphicsDropShadowEffect(label);
    shadow->setBlurRadius(20);
    shadow->setOffset(1, 1);
    shadow->setColor(Qt::black);
    label->setGraphicsEffect(shadow);
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    label->setStyleSheet(QStringLiteral("color: #fff; font: 75 %1pt Arial;background-color: transparent;").arg(h));
    label->setContentsMargins(0, 0, 0, 0);
    label->setFixedHeight(static_cast<int>(h));
    label->setWindowOpacity(1.0);
    label->setAutoFillBackground(false);
    // A top-level window of its own on that display (on Linux no sub-window
    // or window-manager bypass: see the conventions).
    auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setObjectName(QStringLiteral("r7setting_identify"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout reparents the label to the window, so the label and its shadow are deleted with
    // it.
    layout->addWidget(label, 0, Qt::AlignCenter);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAutoFillBackground(false);
    window->setWindowOpacity(1.0);
    const int width = static_cast<int>(h * 3 / 4);
    const int height = static_cast<int>(h);
    window->setFixedSize(width, height);
    window->move(geometry.left() + geometry.width() / 2 - width / 2,
                 geometry.top() + geometry.height() / 2 - height / 2);
    // Forces the native window into being; before that windowHandle() is null and the screen could
    // not be assigned ahead of show().
    window->winId();
    if (screen && window->windowHandle()) window->windowHandle()->setScreen(screen);
    window->show();
    m_d->identifyShown = true;
    m_d->identifyWindow = window;
    m_d->identifyTimer.start(kIdentifyMs);
}

int R7ScreenSettingCell::screenIndex() const { return m_d->screenIndex; }
bool R7ScreenSettingCell::identifyShown() const { return m_d->identifyShown; }
QWidget* R7ScreenSettingCell::identifyWindow() const { return m_d->identifyWindow; }
QCheckBox* R7ScreenSettingCell::switchBox() const { return m_d->checkBox; }
QPushButton* R7ScreenSettingCell::identifyButton() const { return m_d->identify; }
QRadioButton* R7ScreenSettingCell::videoRadio() const { return m_d->video; }
QRadioButton* R7ScreenSettingCell::deskRadio() const { return m_d->desk; }
QPushButton* R7ScreenSettingCell::selectVideoButton() const { return m_d->selectVideo; }

void R7ScreenSettingCell::onLanguageChanged() {
    // The check for a negative index keeps a row without a display from being titled as primary.
    m_d->setTexts(m_d->screenIndex >= 0 && m_d->screenIndex == MeetingScreens::primaryIndex());
}

// Only this row's list and count change; nothing is emitted. An id that is not in the list has no
// effect.
void R7ScreenSettingCell::onUserLeave(RoomUserInfo userInfo) {
    m_d->userIds.removeAll(static_cast<long>(userInfo.UserID));
    refreshVideoText();
}

// Ignores other users' states. State 2 takes the desktop choice away from the local user, and
// another state brings it back.
void R7ScreenSettingCell::OnUserDataState(DWORD dwStateUserID, BYTE bDataState) {
    IUserManager* m = userManager();
    if (!m || dwStateUserID != m->GetLocalUserID()) return;
    if (bDataState == 2) {
        m_d->desk->hide();
        // Video is checked first because an exclusive group refuses to uncheck its current button;
        // the desktop button is thereby already off.
        m_d->video->setChecked(true);
        m_d->desk->setChecked(false);
        // Emitted by hand since setChecked() does not cause clicked; the page answers by putting
        // video on this display.
        emit signal_selectDeskOrVideo();
    } else {
        m_d->desk->show();
        // Only the button returns, enabled if the display is switched on; the choice stays on
        // video until the user changes it.
        m_d->desk->setEnabled(m_d->checkBox->isChecked());
    }
}
