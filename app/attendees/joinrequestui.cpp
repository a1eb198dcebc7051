/*
 * Lists the users who knock and sends the host's answer for each, 1 to admit and 0 to refuse.
 * addKnockUser creates or updates a row, and the buttons answer the checked rows and then remove
 * them. m_mapKnockBox, the list layout and the Select all box describe the same rows, so they have
 * to change together. When the last row goes, Select all is cleared and the window closes. Leaving
 * through the title bar asks first and then refuses everyone still listed.
 */
#include "attendees/joinrequestui.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <vector>

#include "attendees/attendeenames.h"
#include "attendees/attendeeservices.h"
#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "shell/cvllanguagemanager.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vllabel.h"
#include "widgets/vltitlebar.h"

namespace {

// Sends one answer for one user through the container's message writer; with no container or no
// writer the call does nothing.
void sendAllow(DWORD userId, int allow) {
    IConfDataContainer* c = AttendeeServices::container();
    if (IConfMsgWriter* writer = c ? c->GetMsgWriter() : nullptr) writer->WriteAllowKnockNotify(userId, allow);
}

}  // namespace

JoinRequestUI::JoinRequestUI(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("JoinRequestUI"));
    resize(250, 333);
    m_pApplyLabel = new QLabel(this);
    m_pApplyLabel->setObjectName(QStringLiteral("lbl_applyPeople"));
    m_pApplyLabel->setGeometry(15, 40, 211, 25);
    m_pAgree = new QPushButton(this);
    m_pAgree->setObjectName(QStringLiteral("btnAgree"));
    m_pAgree->setGeometry(110, 290, 61, 30);
    m_pAgree->setProperty("type", QStringLiteral("left"));
    m_pRefuse = new QPushButton(this);
    m_pRefuse->setObjectName(QStringLiteral("btnRefuse"));
    m_pRefuse->setGeometry(180, 290, 61, 30);
    m_pRefuse->setProperty("type", QStringLiteral("right"));
    m_pTitleBar = new VlTitleBar(this, true);
    m_pTitleBar->setObjectName(QStringLiteral("titleBar"));
    m_pTitleBar->setGeometry(0, 0, 250, 35);
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("widget_2"));
    container->setGeometry(15, 65, 241, 191);
    container->setProperty("type", QStringLiteral("container"));
    m_pScrollArea = new QScrollArea(container);
    m_pScrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_pScrollArea->setGeometry(2, 2, 221, 185);
    m_pScrollArea->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pScrollArea->setMinimumSize(200, 150);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setWidgetResizable(true);
    m_pSelectAll = new QCheckBox(this);
    m_pSelectAll->setObjectName(QStringLiteral("selectAll"));
    m_pSelectAll->setGeometry(20, 260, 201, 18);

    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    m_pTitleBar->excludeSiblingButtons();
    m_pTitleBar->clearHandlers();
    m_pTitleBar->setVisibleItems(18);
    // The title bar's exit leads to the question in CloseWidget and not straight to close(), since
    // pending knocks still need an answer.
    m_pTitleBar->setExitHandler([this] {
        CloseWidget();
        return true;
    });
    // clicked is emitted for user clicks but not for setChecked. This lets slotUserCheckedState
    // update the box without setting all the rows again; toggled or stateChanged would feed back
    // into them.
    connect(m_pSelectAll, &QCheckBox::clicked, this, &JoinRequestUI::BtnSelectAllClicked);
    connect(m_pAgree, &QPushButton::clicked, this, &JoinRequestUI::BtnAgreeClicked);
    connect(m_pRefuse, &QPushButton::clicked, this, &JoinRequestUI::BtnRefuseClicked);
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    m_pListLayout = new QVBoxLayout(contents);
    // The expanding spacer takes the free height below the rows and so keeps a short list at the
    // top.
    m_pSpacer = new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_pListLayout->addItem(m_pSpacer);
    // The scroll area takes ownership of the contents widget, which was created without a parent.
    // Its layout must already be in place at this point for the contents to show.
    m_pScrollArea->setWidget(contents);
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

JoinRequestUI::~JoinRequestUI() { CVLLanguageManager::getInstance()->removeListener(this); }

void JoinRequestUI::onLanguageChanged() {
    m_pTitleBar->titleLabel()->setText(AttendeeServices::text("VL10157", QStringLiteral("加入会议申请")));
    m_pApplyLabel->setText(AttendeeServices::text("VL10360", QStringLiteral("申请人")));
    m_pSelectAll->setText(AttendeeServices::text("VL10476", QStringLiteral("选中所有")));
    m_pAgree->setText(AttendeeServices::text("VL10177", QStringLiteral("同意")));
    m_pRefuse->setText(AttendeeServices::text("VL10251", QStringLiteral("拒绝")));
}

bool JoinRequestUI::addKnockUser(DWORD userId, const char16_t* displayName) {
    // Only the host may admit; a participant is not shown who knocks.
    if (!AttendeeServices::localIsHost()) return false;
    // A null name is accepted and gives a row with empty text.
    const QString name = displayName ? QString::fromUtf16(displayName) : QString();
    QCheckBox* box = m_mapKnockBox.value(userId, nullptr);
    if (!box) {
        // The spacer is taken out and added again after the new row, so it stays the last item.
        // removeItem doesn't delete it, which makes the pointer good for reuse.
        m_pListLayout->removeItem(m_pSpacer);
        box = new QCheckBox(m_pListLayout->parentWidget());
        box->setFixedSize(200, 20);
        m_pListLayout->addWidget(box);
        m_pListLayout->addItem(m_pSpacer);
        m_mapKnockBox.insert(userId, box);
        connect(box, &QCheckBox::stateChanged, this, &JoinRequestUI::slotUserCheckedState);
    }
    // The name is shortened first and its '&' doubled afterwards, so the elision measures the text
    // as it will be seen and can't split a doubled '&'.
    box->setText(AttendeeServices::plainButtonText(AttendeeNames::knockText(name, box->font())));
    // The tooltip carries the full name. Tooltips may be read as rich text, so the name is escaped
    // to show markup characters literally.
    box->setToolTip(name.toHtmlEscaped());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        // Places the window in the bottom right corner of the primary screen at every knock: at
        // 1920 x 1080 a 250 x 333 window goes to (1670, 747).
        move(g.width() - width(), g.height() - height());
    }
    if (!isVisible()) show();
    return true;
}

void JoinRequestUI::removeKnockUser(DWORD userId) {
    // take() removes the map entry before the box is deleted, so no later loop over the map meets
    // a dead pointer. An id without a row skips to the check below.
    if (QCheckBox* box = m_mapKnockBox.take(userId)) {
        disconnect(box, &QCheckBox::stateChanged, this, &JoinRequestUI::slotUserCheckedState);
        m_pListLayout->removeWidget(box);
        box->setParent(nullptr);
        delete box;
    }
    if (m_mapKnockBox.isEmpty()) {
        // Cleared so that the next group of knocks doesn't begin with Select all checked.
        m_pSelectAll->setChecked(false);
        close();
    }
}

// Answers in two steps, because removeKnockUser changes the map that the first loop is walking.
// With rows 3, 5 and 9 and boxes 3 and 9 checked, two answers are sent, both rows are removed, and
// 5 stays with the window open.
void JoinRequestUI::answerChecked(int allow) {
    std::vector<DWORD> answered;
    for (auto it = m_mapKnockBox.constBegin(); it != m_mapKnockBox.constEnd(); ++it) {
        if (!it.value()->isChecked()) continue;
        sendAllow(it.key(), allow);
        answered.push_back(it.key());
    }
    for (DWORD id : answered) removeKnockUser(id);
}

void JoinRequestUI::BtnAgreeClicked() { answerChecked(1); }
void JoinRequestUI::BtnRefuseClicked() { answerChecked(0); }

void JoinRequestUI::BtnSelectAllClicked() {
    // The wanted state is read once, before the loop. Each box that changes runs
    // slotUserCheckedState, which rewrites Select all: with two unchecked rows, the first change
    // turns it off again and the second turns it on. Reading it inside the loop would pick up that
    // passing value.
    const bool on = m_pSelectAll->isChecked();
    for (QCheckBox* box : m_mapKnockBox) box->setChecked(on);
}

// Select all is on only while every row is checked. It is worked out from all the rows, so the new
// state passed in isn't needed, and an empty list counts as off.
void JoinRequestUI::slotUserCheckedState(int) {
    bool all = !m_mapKnockBox.isEmpty();
    for (QCheckBox* box : m_mapKnockBox) all = all && box->isChecked();
    m_pSelectAll->setChecked(all);
}

// Refuses every row, checked or not. Deleting the boxes inside the loop leaves the map's structure
// alone, so the iterator stays valid; the entries are dropped together by clear() before anything
// else reads them.
void JoinRequestUI::refuseAll() {
    for (auto it = m_mapKnockBox.constBegin(); it != m_mapKnockBox.constEnd(); ++it) {
        sendAllow(it.key(), 0);
        QCheckBox* box = it.value();
        disconnect(box, &QCheckBox::stateChanged, this, &JoinRequestUI::slotUserCheckedState);
        m_pListLayout->removeWidget(box);
        box->setParent(nullptr);
        delete box;
    }
    m_mapKnockBox.clear();
    m_pSelectAll->setChecked(false);
    close();
}

void JoinRequestUI::CloseWidget() {
    MessageBoxInfo info;
    info.id = 5;
    info.title = AttendeeServices::text("VL10522", QStringLiteral("Velmora"));
    info.text = AttendeeServices::text("VL10118", QStringLiteral("你还有未处理的请求，是否全部视为拒绝?"));
    info.focusButton = 0;
    info.iconType = 0;
    // The callback may run after the window has been destroyed; the guarded pointer is null by
    // then and the reply is ignored.
    QPointer<JoinRequestUI> self(this);
    info.callback = [self](MessageBoxReply reply) {
        // Only No keeps the requests pending; any other reply refuses them all.
        if (reply == MessageBoxReplyNo || !self) return;
        self->refuseAll();
    };
    MessageboxManage::getInstance()->showQuestion(info);
}
