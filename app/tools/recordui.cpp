/*
 * Runs the recording bar: its two buttons act on the recorder, and a separate popup label
 * announces a saved file. A stop leads to a check of the file on disk, and only if that succeeds
 * to the label and its hide timer. Clicking the label's link stops the timer and hands over to
 * revealRecording, which other saved-recording tips can use as well. Living bars are kept in a
 * shared set, so that a static call can tell whether one of their messages is on screen.
 */
#include "tools/recordui.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSet>

#include "actions/iconfrecorder.h"
#include "conference/iconfdatacontainer.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/meetingscreens.h"
#include "shell/vlsignaler.h"
#include "tools/recorduiform.h"
#include "vlclock/vldelaytimer.h"

namespace {

QString text(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

constexpr int kSavedMessageMs = 2000;

// The bars alive (one per meeting), for savedMessageShown.
QSet<RecordUi*>& bars() {
    // The constructor adds a bar and the destructor removes it, so every pointer in the set can be
    // followed.
    static QSet<RecordUi*> all;
    return all;
}

}  // namespace

RecordUi::RecordUi(QWidget* parent) : FloatChildUi(parent), m_form(new Ui_RecordUi) {
    m_form->setupUi(this);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowTitle(text("VL10224", "录制"));
    connect(m_form->btnPauseRecord, &QPushButton::clicked, this, [this](bool) { onPauseBtnClicked(); });
    connect(m_form->btnStopRecord, &QPushButton::clicked, this, [this](bool) { onStopBtnClicked(); });

    // Without a parent the label is a window of its own, and the object tree will not delete it;
    // the destructor does.
    m_saveLabel = new QLabel(nullptr, Qt::FramelessWindowHint | Qt::Popup);
    m_saveLabel->setObjectName(QStringLiteral("recordSaveLabel"));
    m_saveLabel->setMinimumWidth(250);
    m_saveLabel->setWordWrap(true);
    m_saveLabel->setTextFormat(Qt::RichText);
    m_saveLabel->setStyleSheet(
        QStringLiteral("background-color: #333333; color:white; font: 12px; padding:20px; border: 1px solid black; "
                       "border-radius:4px;"));
    const QRect screen = MeetingScreens::primaryGeometry();
    m_saveLabel->move(screen.width() / 2 - m_saveLabel->width() / 2, screen.height() / 2 - m_saveLabel->height() / 2);
    connect(m_saveLabel, &QLabel::linkActivated, this, &RecordUi::linkActiveClicked);

    m_hideTimer = new VLDelayTimer(this);
    m_hideTimer->setInterval(kSavedMessageMs);
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &VLDelayTimer::timeout, this, &RecordUi::timeOut);

    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
    bars().insert(this);
}

// Leaves the shared set and the language manager first, since both could otherwise reach a bar
// whose label is already deleted.
RecordUi::~RecordUi() {
    bars().remove(this);
    CVLLanguageManager::getInstance()->removeListener(this);
    delete m_saveLabel;
    delete m_form;
}

IConfRecorder* RecordUi::recorder() const {
    IConfDataContainer* container = m_container ? m_container : CoreServices::dataContainer();
    return container ? container->GetRecorder() : nullptr;
}

// Call it after the recorder has stopped. A missing path, a folder or a file of 0 bytes all count
// as not saved.
bool RecordUi::recordingSaved(IConfRecorder* recorder) {
    const char16_t* path = recorder ? recorder->GetRecordFilePath() : nullptr;
    if (!path || !*path) return false;
    const QFileInfo file(QString::fromUtf16(path));
    return file.isFile() && file.size() > 0;
}

bool RecordUi::savedMessageShown() {
    for (RecordUi* bar : bars()) {
        if (bar->m_saveLabel->isVisible()) return true;
    }
    return false;
}

void RecordUi::onPauseBtnClicked() {
    qCDebug(lcMeeting) << "RecordUi::onPauseBtnClicked";
    IConfRecorder* rec = recorder();
    if (!rec) return;
    // State 2 is running and becomes paused, so the button then offers continue; state 1 is the
    // reverse. Other states change neither recorder nor text.
    switch (rec->GetRecordState()) {
        case 2:
            rec->PauseRecord();
            m_form->btnPauseRecord->setText(text("VL10389", "继续"));
            break;
        case 1:
            rec->RestoreRecord();
            m_form->btnPauseRecord->setText(text("VL10298", "暂停"));
            break;
        default:
            break;
    }
    hidePopup();
    emit VLSignaler::getInstance()->sig_flustRecordTip();
}

void RecordUi::onStopBtnClicked() {
    qCDebug(lcMeeting) << "RecordUi::onStopBtnClicked";
    IConfRecorder* rec = recorder();
    if (!rec) return;
    rec->StopRecord();
    hidePopup();
    m_form->btnPauseRecord->setText(text("VL10298", "暂停"));
    if (recordingSaved(rec)) {
        onLanguageChanged();  // the saved message, not a last one's folder text
        m_saveLabel->adjustSize();
        const QRect screen = MeetingScreens::primaryGeometry();
        // The screen's origin is added because it need not be (0, 0). On a 1920 by 1080 screen at
        // the origin, a 300 by 80 label goes to (810, 500).
        m_saveLabel->move(screen.x() + screen.width() / 2 - m_saveLabel->width() / 2,
                          screen.y() + screen.height() / 2 - m_saveLabel->height() / 2);
        m_saveLabel->show();
        m_hideTimer->start();
    }
    emit VLSignaler::getInstance()->sig_flustRecordTip();
}

// An empty opener falls back to the file manager. The result tells the caller whether the tip has
// gone; on false it is still showing, and the caller must not hide it.
bool RecordUi::revealRecording(QLabel* tip, const QString& file, const FolderOpener& opener) {
    if (opener ? opener(file) : GuiCommon::showInExplorer(file)) {
        tip->hide();
        return true;
    }
    // No file manager: the user is told where the file is, in words that
    // can be selected and copied.
    tip->setText(text("VL90897", "录制文件已保存到 %1，但没有程序能打开它所在的文件夹。")
                     .arg(QDir::toNativeSeparators(file).toHtmlEscaped()));
    // Link clicks stay enabled beside selection, because the same label shows its link again after
    // the next stop.
    tip->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    tip->adjustSize();
    tip->show();
    return false;
}

void RecordUi::linkActiveClicked(QString) {
    IConfRecorder* rec = recorder();
    const char16_t* path = rec ? rec->GetRecordFilePath() : nullptr;
    // Stopped first, or the timeout could take away the message that says where the file is.
    m_hideTimer->stop();
    if (path && *path) {
        revealRecording(m_saveLabel, QString::fromUtf16(path), m_opener);
        return;
    }
    m_saveLabel->hide();
}

void RecordUi::timeOut() { m_saveLabel->hide(); }

void RecordUi::onLanguageChanged() {
    setWindowTitle(text("VL10224", "录制"));
    // The address in the link is not opened: QLabel by default only emits linkActivated, and the
    // handler ignores the string it gets. This call also restores the link after a failed opening
    // has replaced the text.
    m_saveLabel->setText(
        text("VL10226", "录制文件已保存,打开") +
        QStringLiteral("<a style=\"color: #00AEFF;\" href=\"https://www.velmora.example/recordings\">") +
        text("VL10000", "  文件夹查看") + QStringLiteral("</a>"));
    m_form->btnPauseRecord->setText(text("VL10298", "暂停"));
    m_form->btnStopRecord->setText(text("VL10124", "停止"));
}
