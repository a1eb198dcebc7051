/*
 * Shows the download in a frameless window of fixed size whose bar follows the relay's
 * sgl_downloadProgress. The cancel button, the exit button and a system close all end in
 * cancelDownload, which either quits the program or announces the decline and closes the window.
 * m_closeAsCancel keeps that to one decline: showing the window sets it, cancelDownload clears it,
 * and closeEvent declines only while it is set. An owner that wants to close the window without
 * declining must clear it after the show.
 */
#include "upgrade/downloadprogresswdt.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/singletonreciver.h"
#include "upgrade/upgradequit.h"
#include "widgets/titlebar.h"

namespace {
// The text is read as UTF-8 because the texts passed here hold Chinese characters; the keys are
// plain ASCII.
QString vlText(const char* key, const char* text) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(text));
}
// QProgressBar counts in int while the byte counts are 64-bit: 3000000000 becomes 2147483647, and
// the -1 that Qt reports for an unknown total becomes 0.
int clamp32(qlonglong value) {
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < 0) return 0;
    return static_cast<int>(value);
}
}  // namespace

downloadProgressWdt::downloadProgressWdt(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("upgradeWdt"));
    // A plain QWidget subclass does not paint a style sheet's background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    GuiCommon::setWidgetQss(this, QStringLiteral("upgrade.qss"));
    // Without the system's frame there is no native title bar or close button, so the TitleBar and
    // m_exitBtn built below take their place.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(400, 120);

    m_title = new TitleBar(this);
    m_title->setObjectName(QStringLiteral("titleWidget"));
    m_title->setAttribute(Qt::WA_StyledBackground, true);
    m_title->setMovable(true);
    m_logo = new QLabel(m_title);
    m_logo->setObjectName(QStringLiteral("Logolabel"));
    m_logo->setFixedSize(35, 35);
    m_titleLabel = new QLabel(m_title);
    m_titleLabel->setObjectName(QStringLiteral("downloadProgressWdtTitle"));
    m_exitBtn = new QPushButton(m_title);
    m_exitBtn->setObjectName(QStringLiteral("exitBtn"));
    m_exitBtn->setFixedSize(30, 30);
    auto* titleRow = new QHBoxLayout(m_title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(m_logo, 0, Qt::AlignLeft);
    titleRow->addStretch();
    titleRow->addWidget(m_titleLabel, 0, Qt::AlignCenter);
    titleRow->addStretch();
    titleRow->addWidget(m_exitBtn, 0, Qt::AlignRight);

    m_bar = new QProgressBar(this);
    m_bar->setMinimumSize(350, 15);
    m_bar->setMinimum(0);
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(0, 10, 0, 10);
    barRow->addWidget(m_bar, 0, Qt::AlignCenter);

    m_cancelBtn = new QPushButton(this);
    m_cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    m_cancelBtn->setProperty("type", QStringLiteral("right"));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_cancelBtn, 0, Qt::AlignCenter);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 10);
    outer->addWidget(m_title);
    // The two rows were made without a parent; adding them here hands them to the outer layout.
    outer->addLayout(barRow);
    outer->addLayout(buttonRow);

    connect(m_cancelBtn, &QPushButton::clicked, this, &downloadProgressWdt::cancelDownload);
    connect(m_exitBtn, &QPushButton::clicked, this, &downloadProgressWdt::cancelDownload);
    // The download thread emits this signal, and since this widget lives on the UI thread, Qt
    // queues the call to onProgress there.
    connect(singletonReciver::getInstance(), &singletonReciver::sgl_downloadProgress, this,
            &downloadProgressWdt::onProgress);
}

downloadProgressWdt::~downloadProgressWdt() = default;

// Each show arms the decline again and fetches the texts anew, so a setCloseAsCancel(false) made
// before the show does not last.
void downloadProgressWdt::showEvent(QShowEvent* event) {
    m_closeAsCancel = true;
    setWindowTitle(vlText("VL10041", "Velmora升级"));
    m_titleLabel->setText(windowTitle());
    m_cancelBtn->setText(vlText("VL10170", "取消"));
    QWidget::showEvent(event);
}

void downloadProgressWdt::onProgress(qlonglong received, qlonglong total) {
    // The maximum goes first because QProgressBar ignores a value outside its range. An unknown
    // total gives the range 0 to 0, which Qt draws as a busy indicator.
    m_bar->setMaximum(clamp32(total));
    m_bar->setValue(clamp32(received));
}

void downloadProgressWdt::cancelDownload() {
    // Cleared before close(), whose closeEvent would otherwise decline a second time.
    m_closeAsCancel = false;
    // A mandatory update leaves no way to go on without it: the program quits, and neither the
    // cancel signal nor close() follows.
    if (singletonReciver::getInstance()->mustUpdate()) {
        upgradequit::quitApp();
        return;
    }
    emit singletonReciver::getInstance()->sgl_upgradeCancelBtnClk();
    close();
}

void downloadProgressWdt::closeEvent(QCloseEvent* event) {
    // Reached by a close that did not come through cancelDownload. The event is accepted in any
    // case, so declining never keeps the window open.
    if (m_closeAsCancel) {
        cancelDownload();
        event->accept();
        return;
    }
    QWidget::closeEvent(event);
}
