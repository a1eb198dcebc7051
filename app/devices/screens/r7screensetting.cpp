/*
 * Builds one row widget per non-primary display and wires its signals to the meeting controller.
 * Rows are disposable: m_switches and m_deskScreenIndex live here and outlast them, and loadPage()
 * puts the switches back into new rows. Calls to the controller are skipped while there is none.
 */
#include "devices/screens/r7screensetting.h"

#include <QListWidget>

#include "devices/r7appcontext.h"
#include "devices/screens/r7screensettingcell.h"
#include "devices/screens/r7sscreenselect.h"
#include "shell/cvllanguagemanager.h"
#include "shell/meetingcontroller.h"
#include "shell/meetingscreens.h"

namespace {
int screenCount() { return MeetingScreens::count(); }
int primaryIndex() { return MeetingScreens::primaryIndex(); }
}  // namespace

R7ScreenSetting::R7ScreenSetting(QWidget* parent) : QWidget(parent) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("R7ScreenSetting"));
    resize(598, 400);
    setStyleSheet(QString());
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("r7setting_list"));
    m_list->setGeometry(0, 25, 598, 375);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Has no parent, so Qt will not delete it; the destructor does.
    m_chooser = new R7SScreenSelect(nullptr);
    CVLLanguageManager::getInstance()->addListener(this);
}

R7ScreenSetting::~R7ScreenSetting() {
    CVLLanguageManager::getInstance()->removeListener(this);
    delete m_chooser;
}

void R7ScreenSetting::initPage() {
    if (m_loaded) return;
    loadPage();
    m_loaded = true;
}

// Appends rows without removing old ones, so refresh() empties the list first. With three displays
// and primary 1, rows 0 and 2 are made. The saved switch and the controller's state are put in
// before the connects, because both steps can emit row signals that would otherwise reach the
// controller as if the user had chosen something.
bool R7ScreenSetting::loadPage() {
    const int count = screenCount();
    const int primary = primaryIndex();
    MeetingController* manager = R7AppContext::meetingManager();
    for (int i = 0; i < count; ++i) {
        if (i == primary) continue;
        auto* cell = new R7ScreenSettingCell(this);
        cell->setScreen(i, false);
        if (m_switches.contains(i)) cell->setScreenChecked(m_switches.value(i));
        cell->refreshState();
        cell->setUsers(manager ? manager->getUserByScreenID(i) : QVector<long>());
        connect(cell, &R7ScreenSettingCell::signal_selectDeskOrWB, this, [this, i] {
            m_deskScreenIndex = i;
            showDesktopOnDisplay(i);
        });
        connect(cell, &R7ScreenSettingCell::signal_selectDeskOrVideo, this, [this, i, cell] {
            // Gives up the desktop only if this display held it; otherwise applyPage() would put
            // the desktop back here.
            if (m_deskScreenIndex == i) m_deskScreenIndex = -1;
            showVideoOnDisplay(i, cell->users());
        });
        connect(cell, &R7ScreenSettingCell::signal_checkedDisplayScreen, this, [i, this](bool checked) {
            // Stored before the controller is told, so that isScreenEnabled() already gives the
            // new value if asked during the call.
            m_switches[i] = checked;
            if (MeetingController* m = R7AppContext::meetingManager()) m->onScreenCountChanged(screenCount());
        });
        connect(cell, &R7ScreenSettingCell::signal_selectVideoBtnClick, this, [this, i] { chooseVideo(i); });
        auto* item = new QListWidgetItem(m_list);
        item->setSizeHint(cell->size());
        m_list->setItemWidget(item, cell);
        m_rows[i] = cell;
    }
    return true;
}

void R7ScreenSetting::chooseVideo(int index) {
    R7ScreenSettingCell* cell = m_rows.value(index, nullptr);
    if (!cell) return;
    m_chooser->init(index, cell->users());
    // The chooser is a top-level window, hence the global position. On a 598 x 410 page the centre
    // is (298, 204), so a 400 x 300 chooser starts at (98, 54) of the page.
    const QPoint centre = rect().center() - QPoint(m_chooser->width() / 2, m_chooser->height() / 2);
    m_chooser->move(mapToGlobal(centre));
    m_chooser->exec();
    if (!m_chooser->isAccepted()) return;
    // The row may have been rebuilt while the chooser ran.
    cell = m_rows.value(index, nullptr);
    if (!cell) return;
    cell->setUsers(m_chooser->selectedUserIds());
    cell->refreshVideoText();
    showVideoOnDisplay(index, cell->users());
}

bool R7ScreenSetting::applyPage() {
    for (auto it = m_rows.constBegin(); it != m_rows.constEnd(); ++it) {
        // The desktop's display gets its video call first and the desktop call second, so the
        // desktop is the last thing requested for it.
        showVideoOnDisplay(it.key(), it.value()->users());
        if (it.key() == m_deskScreenIndex) showDesktopOnDisplay(it.key());
    }
    return true;
}

bool R7ScreenSetting::isScreenEnabled(int index) const { return m_switches.value(index, false); }

// Changes only the stored value: the row's check box keeps its look until a rebuild, and the
// controller is not called.
void R7ScreenSetting::clearScreenEnabled(int index) {
    if (m_switches.contains(index)) m_switches[index] = false;
}

void R7ScreenSetting::refresh() {
    // The list owns the row widgets and disposes of them here, so m_rows must be emptied too or it
    // would keep dangling pointers.
    m_list->clear();
    m_rows.clear();
    loadPage();
}

void R7ScreenSetting::closeChooser() { m_chooser->close(); }

void R7ScreenSetting::showDesktopOnDisplay(int index) {
    if (MeetingController* m = R7AppContext::meetingManager())
        m->onExtraScreenDisplayChange(index, isScreenEnabled(index), EXTRAL_SCREEN_DISPLAY_SHARE, {});
}

void R7ScreenSetting::showVideoOnDisplay(int index, const QVector<long>& userIds) {
    if (MeetingController* m = R7AppContext::meetingManager())
        m->onExtraScreenDisplayChange(index, isScreenEnabled(index), EXTRAL_SCREEN_DISPLAY_VIDEO, userIds);
}
