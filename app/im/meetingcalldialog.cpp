#include "im/meetingcalldialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "im/imshellhooks.h"
#include "shell/configmgr.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "widgets/vllabel.h"
#include "widgets/vltitlebar.h"

namespace {

QString tr2(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

}  // namespace

MeetingCallDialog::MeetingCallDialog(QWidget* parent) : vlWidget(parent) {
    setObjectName(QStringLiteral("MeetingCallDialog"));
    resize(450, 196);
    setMinimumWidth(450);
    setMaximumWidth(450);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setWindowTitle(QStringLiteral("Dialog"));

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    m_titleBar = new VlTitleBar(this);
    m_titleBar->setObjectName(QStringLiteral("titleBarWdt"));
    m_titleBar->setFixedHeight(40);
    m_titleBar->clearHandlers();
    m_titleBar->setVisibleItems(VlTitleBar::Logo | VlTitleBar::Title);
    outer->addWidget(m_titleBar);

    auto* center = new QWidget(this);
    center->setObjectName(QStringLiteral("centerWdt"));
    auto* centerLayout = new QHBoxLayout(center);
    centerLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    centerLayout->setSpacing(6);
    centerLayout->setContentsMargins(40, 0, 0, 0);
    m_portrait = new QLabel(center);
    m_portrait->setObjectName(QStringLiteral("inviteManPortrait"));
    m_portrait->setFixedSize(50, 50);
    m_portrait->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_portrait->setAlignment(Qt::AlignCenter);
    centerLayout->addWidget(m_portrait);
    auto* column = new QVBoxLayout();
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(-1, -1, 10, -1);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_name = new QLabel(center);
    m_name->setObjectName(QStringLiteral("inviteManName"));
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(m_name);
    m_text = new QLabel(center);
    m_text->setObjectName(QStringLiteral("inviteData"));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setWordWrap(true);
    column->addWidget(m_text);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    centerLayout->addLayout(column);
    outer->addWidget(center);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("btnWdt"));
    buttons->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* buttonsLayout = new QHBoxLayout(buttons);
    buttonsLayout->setObjectName(QStringLiteral("horizontalLayout_4"));
    buttonsLayout->setSpacing(0);
    buttonsLayout->setContentsMargins(0, 10, 0, 10);
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(16);
    row->setContentsMargins(0, -1, 20, -1);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_cancel = new QPushButton(buttons);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setFixedSize(80, 30);
    row->addWidget(m_cancel);
    m_ok = new QPushButton(buttons);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setFixedSize(80, 30);
    row->addWidget(m_ok);
    buttonsLayout->addLayout(row);
    outer->addWidget(buttons);

    GuiCommon::setWidgetQss(this, QStringLiteral("MeetingCallDialog.qss"));
    // After the title bar, which sets its window's flags of its own. SubWindow
    // is left out: on Linux it would stop keyboard input.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    resize(450, 196);
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

MeetingCallDialog::~MeetingCallDialog() { CVLLanguageManager::getInstance()->removeListener(this); }

QString MeetingCallDialog::invitationText() const {
    const ImShellHooks& h = ImShellHooks::instance();
    if (h.inMeeting && h.inMeeting()) {
        return tr2("VL10491", "邀请你进入视频会议。是否结束当前会议，加入新的会议？");
    }
    return tr2("VL10492", "邀请你进入视频会议，是否现在加入？");
}

void MeetingCallDialog::setInviter(const QString& name) {
    m_name->setText(QFontMetrics(m_name->font()).elidedText(name, Qt::ElideRight, 340));
    m_portrait->setStyleSheet(
        QStringLiteral("color:white; border-style:solid;border-width:2px;border-color:transparent;border-radius:25px;"
                       "font:bold 20px \"Arial\";") +
        GuiCommon::headColorStyleSheet(name));
    const QString trimmed = name.trimmed();
    m_portrait->setText(trimmed.left(1));
    m_text->setText(invitationText());
}

void MeetingCallDialog::onLanguageChanged() {
    if (m_titleBar->titleLabel()) m_titleBar->titleLabel()->setText(tr2("VL10100", "会议邀请"));
    m_ok->setText(tr2("VL10256", "接受"));
    m_cancel->setText(tr2("VL10251", "拒绝"));
    m_text->setText(invitationText());
}
