/*
 * Shows pending presenter requests as radio rows and sends the host's answer for the checked one.
 * setUserDataState feeds it: state 1 adds a row, any other state removes it, and a departure
 * removes it as well. Agree and Refuse both go through answer, which writes the new state and
 * drops the row. The map from user id to row is the record of what is pending; the layout mirrors
 * it and ends in a spacer that has to be moved whenever a row is added.
 */
#include "attendees/presentrequestui.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "attendees/attendeenames.h"
#include "attendees/attendeeservices.h"
#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "shell/cvllanguagemanager.h"
#include "shell/meetingcontroller.h"
#include "widgets/vllabel.h"
#include "widgets/vltitlebar.h"

PresentRequestUI::PresentRequestUI(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PresentRequestUI"));
    resize(230, 300);
    m_pTitleBar = new VlTitleBar(this, true);
    m_pTitleBar->setObjectName(QStringLiteral("titleBar"));
    m_pTitleBar->setGeometry(0, 0, 250, 35);
    m_pApplyLabel = new QLabel(this);
    m_pApplyLabel->setObjectName(QStringLiteral("lbl_applyUser"));
    m_pApplyLabel->setGeometry(15, 40, 211, 25);
    m_pAgree = new QPushButton(this);
    m_pAgree->setObjectName(QStringLiteral("btnAgree"));
    m_pAgree->setGeometry(30, 260, 75, 30);
    m_pAgree->setProperty("type", QStringLiteral("left"));
    m_pRefuse = new QPushButton(this);
    m_pRefuse->setObjectName(QStringLiteral("btnRefuse"));
    m_pRefuse->setGeometry(123, 260, 75, 30);
    m_pRefuse->setProperty("type", QStringLiteral("right"));
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("widget_2"));
    container->setGeometry(15, 65, 213, 191);
    container->setProperty("type", QStringLiteral("container"));
    m_pScrollArea = new QScrollArea(container);
    m_pScrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_pScrollArea->setGeometry(1, 1, 211, 185);
    m_pScrollArea->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pScrollArea->setMinimumSize(200, 150);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setWidgetResizable(true);

    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    m_pTitleBar->clearHandlers();
    m_pTitleBar->setVisibleItems(18);
    m_pTitleBar->setExitHandler([this] { return close(); });
    m_pTitleBar->titleLabel()->setText(AttendeeServices::text("VL10068", QStringLiteral("主讲申请")));
    connect(m_pAgree, &QPushButton::clicked, this, &PresentRequestUI::BtnAgreeClicked);
    connect(m_pRefuse, &QPushButton::clicked, this, &PresentRequestUI::BtnRefuseClicked);
    if (MeetingController* src = AttendeeServices::meetingSignals())
        connect(src, &MeetingController::userLeave, this, &PresentRequestUI::onUserLeave);
    // Created without a parent because setWidget hands it to the scroll area. Its layout is in
    // place before that call, as QScrollArea expects.
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    m_pListLayout = new QVBoxLayout(contents);
    // Expands below the rows and so keeps them packed at the top.
    m_pSpacer = new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_pListLayout->addItem(m_pSpacer);
    m_pScrollArea->setWidget(contents);
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

// Withdraws the registration made in the constructor, so the language manager does not call a
// deleted window.
PresentRequestUI::~PresentRequestUI() { CVLLanguageManager::getInstance()->removeListener(this); }

QPushButton* PresentRequestUI::agreeButton() const { return m_pAgree; }
QPushButton* PresentRequestUI::refuseButton() const { return m_pRefuse; }
VlTitleBar* PresentRequestUI::titleBar() const { return m_pTitleBar; }

void PresentRequestUI::setAttendeePanel(QWidget* panel) { m_attendeePanel = panel; }

void PresentRequestUI::onLanguageChanged() {
    m_pApplyLabel->setText(AttendeeServices::text("VL10361", QStringLiteral("申请用户:")));
    m_pAgree->setText(AttendeeServices::text("VL10177", QStringLiteral("同意")));
    m_pRefuse->setText(AttendeeServices::text("VL10251", QStringLiteral("拒绝")));
}

void PresentRequestUI::setUserDataState(DWORD userId, BYTE dataState) {
    if (dataState == 1)
        addRequest(userId);
    else
        removeRequest(userId);
}

void PresentRequestUI::addRequest(DWORD userId) {
    // Lifted out so that the new row can go above it; removeItem does not delete it. Every path
    // from here has to add it back, including the one for a user who already has a row.
    m_pListLayout->removeItem(m_pSpacer);
    if (m_mapRequestBtn.contains(userId)) {
        m_pListLayout->addItem(m_pSpacer);
        show();
        return;
    }
    // The shared parent makes the rows exclusive: Qt unchecks sibling radio buttons when one is
    // checked, so answer finds a single choice.
    auto* row = new QRadioButton(m_pListLayout->parentWidget());
    row->setFixedSize(200, 20);
    // With no row checked Agree and Refuse would answer nobody: the first
    // request waits checked, so one click answers it.
    if (!checkedRow()) row->setChecked(true);
    m_mapRequestBtn.insert(userId, row);
    m_pListLayout->addWidget(row);
    m_pListLayout->addItem(m_pSpacer);
    RoomUserInfo r;
    // A user who can't be looked up still gets a row, with an empty name, and can be answered by
    // id.
    const QString name = AttendeeServices::user(userId, r) ? AttendeeServices::fromWide(r.DisplayName) : QString();
    row->setText(AttendeeServices::plainButtonText(AttendeeNames::requestText(name, AttendeeNames::rowFont())));
    // Qt tooltips render text that looks like HTML, so a display name is escaped to appear as
    // typed.
    row->setToolTip(name.toHtmlEscaped());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        // Bottom-right corner: on a 1920 x 1080 screen the 230 x 300 window goes to 1690, 780.
        move(g.width() - width(), g.height() - height());
    }
    if (m_attendeePanel && m_attendeePanel->isVisible())
        hide();
    else
        show();
}

// Works for users without a request too: take then yields null and no row is touched, which is why
// onUserLeave can pass on every departure. The row is deleted at once, so don't call this from one
// of the row's own signals.
void PresentRequestUI::removeRequest(DWORD userId) {
    if (QRadioButton* row = m_mapRequestBtn.take(userId)) {
        m_pListLayout->removeWidget(row);
        row->setParent(nullptr);
        delete row;
    }
    if (m_mapRequestBtn.isEmpty()) {
        hide();
        return;
    }
    // Removing the checked row would leave the buttons with nobody to answer. The map is sorted by
    // user id, so with 7 and 4 waiting, 4 is checked next, whichever applied first.
    if (!checkedRow()) m_mapRequestBtn.first()->setChecked(true);
}

QRadioButton* PresentRequestUI::checkedRow() const {
    for (QRadioButton* row : m_mapRequestBtn)
        if (row->isChecked()) return row;
    return nullptr;
}

// Sends state for the checked row's user, 2 to grant and 0 to refuse; without a checked row
// nothing happens.
void PresentRequestUI::answer(BYTE state) {
    for (auto it = m_mapRequestBtn.constBegin(); it != m_mapRequestBtn.constEnd(); ++it) {
        if (!it.value()->isChecked()) continue;
        const DWORD userId = it.key();
        IConfDataContainer* c = AttendeeServices::container();
        if (IConfMsgWriter* writer = c ? c->GetMsgWriter() : nullptr) writer->WriteUserDataState(userId, state);
        removeRequest(userId);
        // removeRequest has erased the entry the iterator points to, so the loop must not go on.
        // The id was copied beforehand for the same reason.
        return;
    }
}

void PresentRequestUI::BtnAgreeClicked() { answer(2); }
void PresentRequestUI::BtnRefuseClicked() { answer(0); }
void PresentRequestUI::onUserLeave(RoomUserInfo userInfo) { removeRequest(userInfo.UserID); }
