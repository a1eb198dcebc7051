/*
 * Moves the meeting's video area into a narrow window and switches it between three views. The
 * title bar buttons lead to SlotClickBtnMin, SlotClickBtnOne and SlotClickBtnMore; the last two go
 * through showVideos, which reparents the area into m_container and records the view in
 * m_viewMode. No area is taken over until setVideoUi has supplied one. showShareList replays the
 * remembered view, and the destructor lets go of an area still held here.
 */
#include "panels/sharelistform.h"

#include <QVBoxLayout>

#include "devices/meetingstator.h"
#include "shell/configmgr.h"
#include "shell/cvllanguagemanager.h"
#include "video/cmultivideoui.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

namespace {
constexpr int kWidth = 200;
constexpr int kOneHeight = 163;
// Equals 4 * kOneHeight (4 * 163 = 652); change the two together to keep that ratio.
constexpr int kMoreHeight = 652;
}  // namespace

ShareListForm::ShareListForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ShareListForm"));
    // The 704 holds only until the layout is first activated: the SetFixedSize constraint set
    // below then replaces minimum and maximum with the layout's size hint.
    setMinimumSize(kWidth, 704);
    setMaximumSize(kWidth, 704);
    resize(kWidth, 704);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setWindowTitle(QString());
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QVBoxLayout;
    inner->setObjectName(QStringLiteral("verticalLayout"));
    inner->setSpacing(5);
    outer->addLayout(inner);
    m_titleWidget = new VlTitleBar(this);
    m_titleWidget->setObjectName(QStringLiteral("titleWidget"));
    m_titleWidget->setFixedSize(kWidth, 24);
    m_titleWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    inner->addWidget(m_titleWidget);
    m_videoWidget = new QWidget(this);
    m_videoWidget->setObjectName(QStringLiteral("videoWidget"));
    m_videoWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    inner->addWidget(m_videoWidget);

    m_titleWidget->setVisibleItems(VlTitleBar::Back1 | VlTitleBar::Back2 | VlTitleBar::Back3);
    m_titleWidget->back1Button()->setObjectName(QStringLiteral("minBtn"));
    m_titleWidget->back2Button()->setObjectName(QStringLiteral("oneBtn"));
    m_titleWidget->back3Button()->setObjectName(QStringLiteral("moreBtn"));
    m_titleWidget->setBack1Handler([this] { SlotClickBtnMin(); });
    m_titleWidget->setBack2Handler([this] { SlotClickBtnOne(); });
    m_titleWidget->setBack3Handler([this] { SlotClickBtnMore(); });
    m_titleWidget->excludeSiblingButtons();

    setAttribute(Qt::WA_AlwaysShowToolTips);
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    // On Windows a Qt::Tool window gets no taskbar entry. On macOS a tool window is hidden while
    // the application is inactive, which a plain Qt::Window is not.
    flags |= ConfigMgr::isWindows() ? Qt::Tool : Qt::Window;
    setWindowFlags(flags);
    // The window takes the size of what it shows: the title bar alone when
    // the videos are hidden.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    m_container = new QWidget(m_videoWidget);
    m_container->setObjectName(QStringLiteral("videoContainer"));
    m_containerLayout = new QVBoxLayout(m_container);
    m_containerLayout->setSpacing(0);
    m_containerLayout->setContentsMargins(0, 0, 0, 0);
    auto* videoLayout = new QVBoxLayout(m_videoWidget);
    videoLayout->setSpacing(0);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    videoLayout->addWidget(m_container);
    m_container->show();

    // -1 marks no button, in step with m_viewMode starting at 3.
    updateBtnStates(-1);
    CVLLanguageManager::getInstance()->addListener(this);
}

ShareListForm::~ShareListForm() {
    CVLLanguageManager::getInstance()->removeListener(this);
    // The video area belongs to the meeting: it does not go with us.
    if (m_videoUi && m_container->isAncestorOf(m_videoUi)) {
        // The QWidget destructor, which runs after this body, deletes all remaining children, so
        // the area has to be parentless by then. If another window has taken it back, isAncestorOf
        // is false and it is left alone.
        m_containerLayout->removeWidget(m_videoUi);
        m_videoUi->setParent(nullptr);
    }
}

void ShareListForm::setVideoUi(CMultiVideoUI* videoUi) { m_videoUi = videoUi; }
CMultiVideoUI* ShareListForm::videoUi() const { return m_videoUi; }

VLPushButton* ShareListForm::minBtn() const { return m_titleWidget->back1Button(); }
VLPushButton* ShareListForm::oneBtn() const { return m_titleWidget->back2Button(); }
VLPushButton* ShareListForm::moreBtn() const { return m_titleWidget->back3Button(); }

int ShareListForm::layoutMode() const {
    if (m_viewMode == 1) return 3;
    if (m_viewMode == 2) return 4;
    return 1;
}

void ShareListForm::showShareList() {
    if (MeetingStator::getInstance()->isR7Meeting()) {
        if (!isHidden()) close();
        return;
    }
    show();
    if (!m_videoUi) return;
    // The view is saved because SlotClickBtnMin sets m_viewMode to 0. That reset also gets the
    // next call past its same-view test, so the area is fetched again even if the view is
    // unchanged: with view 1 the mode ends at 1 after showVideos(163, 3, 1) has run.
    const int view = m_viewMode;
    m_viewMode = 3;
    SlotClickBtnMin();
    if (view == 1) SlotClickBtnOne();
    if (view == 2) SlotClickBtnMore();
}

void ShareListForm::SlotClickBtnMin() {
    m_videoWidget->hide();
    m_viewMode = 0;
    updateBtnStates(0);
}

void ShareListForm::SlotClickBtnOne() {
    // Without a video area the click changes neither the view nor the button states.
    if (!m_videoUi || m_viewMode == 1) return;
    showVideos(kOneHeight, 3, 1);
}

void ShareListForm::SlotClickBtnMore() {
    if (!m_videoUi || m_viewMode == 2) return;
    showVideos(kMoreHeight, 4, 2);
}

// layout is the mode handed to the video area, view the number kept in m_viewMode; they differ (3
// and 1 for one video, 4 and 2 for more).
void ShareListForm::showVideos(int height, int layout, int view) {
    m_videoWidget->setFixedSize(kWidth, height);
    m_videoWidget->show();
    m_container->show();
    m_containerLayout->removeWidget(m_videoUi);
    // Detaches the area from whichever window holds it. setParent also hides a widget, hence the
    // show() after it is added here.
    m_videoUi->setParent(nullptr);
    m_containerLayout->addWidget(m_videoUi);
    m_videoUi->show();
    m_videoUi->setLayoutMode(layout);
    m_videoUi->refreshLayout();
    m_viewMode = view;
    updateBtnStates(view);
}

void ShareListForm::updateBtnStates(int view) {
    // Ordered by view number, so view indexes the array directly; -1 and 3 leave all three in
    // state 0.
    VLPushButton* buttons[] = {minBtn(), oneBtn(), moreBtn()};
    for (VLPushButton* b : buttons) b->setQssState(0, true);
    if (view >= 0 && view <= 2) buttons[view]->setQssState(1, true);
}
