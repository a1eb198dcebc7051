/*
 * Builds a fixed-size dialog with a title bar above an empty body, and puts a web view into that
 * body when the dialog is shown. showEvent passes the configured address through startPage, and
 * only a usable one leads to a view being created and loaded. The dialog is registered with the
 * language manager from construction to destruction. userStateText does not depend on the dialog.
 */
#include "invite/twitterinvite.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/configmgr.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/vloauthcodeflow.h"
#include "web/ivlwebview.h"
#include "web/vlwebmodule.h"
#include "widgets/titlebar.h"

QString userStateText(int state) {
    CVLLanguageManager* lan = CVLLanguageManager::getInstance();
    switch (state) {
        case 0:
            return lan->text(QStringLiteral("VL10379"), QString::fromUtf8("离线"));
        case 1:
            return lan->text(QStringLiteral("VL10186"), QString::fromUtf8("在线"));
        case 2:
            return lan->text(QStringLiteral("VL10079"), QString::fromUtf8("会议中"));
        case -1:
            return lan->text(QStringLiteral("VL10314"), QString::fromUtf8("未注册用户"));
        default:
            return QString();
    }
}

TwitterInvite::TwitterInvite(QWidget* parent) : QDialog(parent) {
    GuiCommon::setWidgetQss(this, QStringLiteral("upgrade.qss"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // A dialog window: the hints alone would make it a child of its parent.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(500, 300);

    auto* titleBar = new TitleBar(this);
    // Style sheets can select widgets by object name, so renaming one can lose its styling.
    titleBar->setObjectName(QStringLiteral("titleWidget"));
    titleBar->setMovable(true);
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    auto* logo = new QLabel(titleBar);
    logo->setObjectName(QStringLiteral("Logolabel"));
    logo->setFixedSize(35, 35);
    m_title = new QLabel(titleBar);
    m_exitBtn = new QPushButton(titleBar);
    m_exitBtn->setObjectName(QStringLiteral("exitBtn"));
    titleLayout->addWidget(logo, 0, Qt::AlignLeft);
    titleLayout->addWidget(m_title, 0, Qt::AlignCenter);
    titleLayout->addWidget(m_exitBtn, 0, Qt::AlignRight);

    // Made without a parent: addLayout below hands it to the dialog's layout, where the stretch of
    // 1 gives it the height the title row leaves.
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(10, 10, 10, 10);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(titleBar);
    layout->addLayout(titleRow);
    layout->addLayout(m_body, 1);

    // Unless WA_DeleteOnClose is set, close() only hides the dialog, and a later show finds the
    // web view still there.
    connect(m_exitBtn, &QPushButton::clicked, this, &QDialog::close);
    CVLLanguageManager::getInstance()->addListener(this);
}

// Pairs with addListener in the constructor, so that no language change is announced to a
// destroyed dialog.
TwitterInvite::~TwitterInvite() { CVLLanguageManager::getInstance()->removeListener(this); }

QUrl TwitterInvite::startPage(const QString& setting) {
    // StrictMode makes a malformed address invalid instead of repairing it, so the endpoint check
    // judges the text as it was configured, apart from surrounding blanks.
    const QUrl url(setting.trimmed(), QUrl::StrictMode);
    if (setting.trimmed().isEmpty() || !VLOAuthCodeFlow::isAllowedEndpoint(url)) return QUrl();
    return url;
}

void TwitterInvite::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // An existing view keeps its page on later shows. After an empty start page or a failed
    // createView m_web is still null, so the next show reads the setting again and retries.
    if (m_web != nullptr) return;
    ConfigMgr* config = ConfigMgr::getInstance();
    const QUrl start = startPage(config != nullptr ? config->twitterStartPage() : QString());
    if (start.isEmpty()) return;  // nothing to show: the engine stays unloaded
    m_web = VLWebModule::createView(this);
    if (m_web == nullptr) return;
    m_body->addWidget(m_web->widget(), 0, Qt::AlignCenter);
    // The width fills the body exactly: 500 less the margins of 10 on both sides is 480.
    m_web->widget()->setFixedSize(480, 230);
    m_web->load(start);
}
