/*
 * Carries a client upgrade from the check's answer to the start of the installer. User choices and
 * download results arrive as signals of singletonReciver, which also holds the offered version's
 * data and the mandatory and upgrading flags. An accepted prompt leads through onUpgrade, the
 * download and onDownloadFinish to install; failures lead to a retry box whose buttons feed back
 * into the prompt's own. Answers that bring up no prompt, and a cancellation, emit
 * sgl_checkUpgradeFinish, for which the update dialog's nested loop waits.
 */
#include "upgrade/upgradeimpl.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include "conference/iconfdatacontainer.h"
#include "database/cvelmoradb.h"
#include "database/upgradetable.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/meetingside.h"
#include "shell/singletonreciver.h"
#include "shell/topside.h"
#include "upgrade/upgradequit.h"
#include "widgets/messageboxmanage.h"

namespace {

QString vlText(const char* key, const char* text) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(text));
}

// Where files have Unix permission bits, a downloaded file needs the execute bit to be started,
// and leaving out the group and other bits keeps other accounts from changing it.
constexpr QFile::Permissions kOwnerOnlyRun = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// The windows have no parent: without a window manager to place them they
// would open in the screen's corner.
void centreOnScreen(QWidget* window) {
    // A window already on screen keeps the place the user gave it.
    if (window->isVisible()) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    // On an available area of 1920 x 1040 at the origin the centre is (959, 519), so a 500 x 300
    // window goes to (709, 369).
    window->move(screen->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2));
}

// Hashes the whole file and compares the hex digest without regard to case or to blanks around the
// expected value. A file that cannot be opened or read counts as a mismatch.
bool matchesChecksum(const QString& path, const QString& checksum) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QCryptographicHash md5(QCryptographicHash::Md5);
    if (!md5.addData(&file)) return false;
    return QString::fromLatin1(md5.result().toHex()).compare(checksum.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

UpgradeImpl::UpgradeImpl(QObject* parent) : QObject(parent) {
    singletonReciver* relay = singletonReciver::getInstance();
    connect(relay, &singletonReciver::sgl_upgradeBtnClk, this, &UpgradeImpl::onUpgrade);
    connect(relay, &singletonReciver::sgl_upgradeCancelBtnClk, this, &UpgradeImpl::onCancel);
    connect(relay, &singletonReciver::sgl_downloadFinish, this, &UpgradeImpl::onDownloadFinish);
    connect(relay, &singletonReciver::sgl_downloadFailed, this, &UpgradeImpl::onDownloadFailed);
}

// Done before the members are destroyed, so the action no longer points at a receiver that is
// being torn down.
UpgradeImpl::~UpgradeImpl() { m_action.setNotify(nullptr); }

void UpgradeImpl::startCheck() {
    ++m_checks;
    // Both receivers are set before Excute, so they are in place however early the answer comes.
    m_action.setEventSink(CoreServices::confEventSink());
    m_action.setNotify(this);
    m_action.Excute();
}

// Acts only when result and mustUpdate agree. UPDATE_RESULT_MUSTUPDATE with mustUpdate false, for
// example, matches none of the named cases and falls to the last branch, which just ends the
// check.
bool UpgradeImpl::OnNeedUpdate(int result, bool mustUpdate) {
    m_action.Done();
    singletonReciver* relay = singletonReciver::getInstance();
    // Stored before the prompt can appear, because declining there reads this flag to choose
    // between closing the window and quitting the program.
    relay->setMustUpdate(mustUpdate);
    m_prompt.setNoPromptVisible(!mustUpdate);
    if (result == UPDATE_RESULT_CONNECTFAILED && !mustUpdate) {
        qCWarning(lcUpgrade) << "UpgradeImpl::OnNeedUpdate (UPDATE_RESULT_CONNECTFAILED)";
        // The user who asked for the check hears why nothing follows; the
        // start-up check stays quiet.
        if (relay->manualCheck()) {
            MessageBoxInfo info;
            info.title = vlText("VL10522", "Velmora");
            info.text = vlText("VL10473", "连接服务器失败,请稍后重试");
            info.focusButton = 0;
            information(info);
        }
        emit relay->sgl_checkUpgradeFinish(false);
    } else if (result == UPDATE_RESULT_ADVICEUPDATE && !mustUpdate) {
        qCDebug(lcUpgrade) << "UpgradeImpl::OnNeedUpdate (UPDATE_RESULT_ADVICEUPDATE)";
        QString lastNoPrompt;
        bool promptFlag = false;
        UpgradeTable* table = UpgradeTable::getInstance();
        // If the database does not open, the flag stays false and the condition below shows the
        // prompt.
        const bool open = CVelmoraDb::getInstance()->open();
        if (open) {
            table->lastNoPromptVersion(lastNoPrompt);
            table->promptUpgrade(promptFlag);
        }
        // A true promptFlag means that the do-not-prompt box was ticked. With 2.1.0 stored and the
        // flag true, a start-up check that finds 2.1.0 ends quietly; finding 2.2.0, a false flag
        // or a manual check brings up the prompt.
        if (lastNoPrompt != relay->upgradeData().versionNum || !promptFlag || relay->manualCheck()) {
            showPrompt();
        } else {
            emit relay->sgl_checkUpgradeFinish(false);
        }
    } else if (result == UPDATE_RESULT_MUSTUPDATE && mustUpdate) {
        qCDebug(lcUpgrade) << "UpgradeImpl::OnNeedUpdate (UPDATE_RESULT_MUSTUPDATE)";
        showPrompt();
    } else {
        qCDebug(lcUpgrade) << "UpgradeImpl::OnNeedUpdate (UNKNOW)";
        emit relay->sgl_checkUpgradeFinish(false);
    }
    return true;
}

bool UpgradeImpl::OnNoNeedUpdate() {
    qCDebug(lcUpgrade) << "do not need update.";
    // The true value is what makes the update dialog tell the user that the version is current.
    emit singletonReciver::getInstance()->sgl_checkUpgradeFinish(true);
    return true;
}

void UpgradeImpl::showPrompt() {
    // Has to come before show(), since centreOnScreen leaves a visible window alone. For a prompt
    // that is already open, the raise and activation below bring it to the front.
    centreOnScreen(&m_prompt);
    m_prompt.show();
    m_prompt.raise();
    m_prompt.activateWindow();
}

bool UpgradeImpl::meetingWindowVisible() const {
    // A hook that is set replaces the program's own lookup altogether; the other hooked methods
    // work the same way.
    if (m_hooks.meetingWindowVisible) return m_hooks.meetingWindowVisible();
    const QWidget* window = MeetingSide::meetingWindow();
    // A meeting window that exists but is hidden does not hold up an upgrade.
    return window != nullptr && window->isVisible();
}

bool UpgradeImpl::inMeeting() const {
    if (m_hooks.inMeeting) return m_hooks.inMeeting();
    IConfDataContainer* container = CoreServices::dataContainer();
    return container != nullptr && container->IsInMeeting();
}

void UpgradeImpl::information(const MessageBoxInfo& info) {
    if (m_hooks.information) {
        m_hooks.information(info);
        return;
    }
    MessageboxManage::getInstance()->showInformation(info);
}

void UpgradeImpl::question(const MessageBoxCustomInfo& info) {
    if (m_hooks.question) {
        m_hooks.question(info);
        return;
    }
    MessageboxManage::getInstance()->showCustomQuestion(info);
}

// Reached from the prompt's button and from Yes in the retry box. While a meeting window is
// visible it only informs the user: the prompt stays open and no flag changes.
void UpgradeImpl::onUpgrade() {
    if (meetingWindowVisible()) {
        MessageBoxInfo info;
        info.id = 4;
        info.title = vlText("VL10522", "Velmora");
        info.text = vlText("VL10095", "会议正在进行中,暂不能升级");
        info.focusButton = 0;
        information(info);
        return;
    }
    singletonReciver* relay = singletonReciver::getInstance();
    relay->setUpgrading(true);
    // hide() sends no close event, so the prompt does not take this for a cancellation.
    m_prompt.hide();
    if (m_download.isDownloaded()) {
        // An installer already on disk takes the same path as a fresh download, through
        // onDownloadFinish.
        emit relay->sgl_downloadFinish();
        return;
    }
    if (!m_download.startDownload()) {
        // The record names no usable installer: nothing was fetched.
        showRetryBox();
        return;
    }
    emit relay->sgl_downloadProgress(0, 100);
    centreOnScreen(&m_progress);
    m_progress.show();
}

void UpgradeImpl::onCancel() {
    // Cleared before close(): the prompt's closeEvent would otherwise report a cancellation of its
    // own, which leads back here, or quit the program if the update is mandatory.
    m_prompt.setCloseAsCancel(false);
    m_prompt.close();
    m_progress.setCloseAsCancel(false);
    m_progress.hide();
    singletonReciver* relay = singletonReciver::getInstance();
    relay->setUpgrading(false);
    emit relay->sgl_checkUpgradeFinish(false);
}

void UpgradeImpl::forgetStaleInstaller(const QString& versionNum) {
    if (!CVelmoraDb::getInstance()->open()) return;
    UpgradeTable* table = UpgradeTable::getInstance();
    QString last;
    if (table->lastVersion(last) && !last.isEmpty() && last != versionNum) {
        // The stored version names a file only when it is a version.
        const QString stale = downloadClient::installerPath(last);
        if (!stale.isEmpty() && QFile::exists(stale) && !QFile::remove(stale))
            qCWarning(lcUpgrade) << "remove pkg failed!";
    }
    table->setLastVersion(versionNum);
}

void UpgradeImpl::onDownloadFinish() {
    m_progress.setCloseAsCancel(false);
    m_progress.hide();
    forgetStaleInstaller(singletonReciver::getInstance()->upgradeData().versionNum);
    // Asked again because a meeting may have begun while the download was running, after onUpgrade
    // made its own check.
    if (!inMeeting()) {
        install();
        return;
    }
    MessageBoxCustomInfo info;
    info.id = 5;
    info.title = vlText("VL10522", "Velmora");
    info.text = vlText("VL10305", "更新下载完成,是否退出会议安装?");
    info.okText = vlText("VL10372", "确定");
    info.cancelText = vlText("VL10170", "取消");
    info.focusButton = 0;
    // Any reply other than Yes counts as a cancellation. The lambda holds this, so the controller
    // has to outlive the box.
    info.callback = [this](MessageBoxReply reply) {
        if (reply == MessageBoxReplyYes) {
            install();
        } else {
            onCancel();
        }
    };
    question(info);
}

void UpgradeImpl::onDownloadFailed() {
    m_progress.setCloseAsCancel(false);
    m_progress.hide();
    showRetryBox();
}

void UpgradeImpl::showRetryBox() {
    MessageBoxCustomInfo info;
    info.id = 5;
    info.title = vlText("VL10041", "Velmora升级");
    info.text = vlText("VL10543", "升级失败，请重试。");
    info.okText = vlText("VL10544", "重试");
    info.cancelText = vlText("VL10170", "取消");
    info.focusButton = 0;
    // Emitting the prompt's clicked signals reuses its handlers even while it is hidden. Yes thus
    // returns to onUpgrade, and any other reply declines, which quits the program when the update
    // is mandatory.
    info.callback = [this](MessageBoxReply reply) {
        if (reply == MessageBoxReplyYes) {
            emit m_prompt.upgradeButton()->clicked(false);
        } else {
            emit m_prompt.cancelButton()->clicked(false);
        }
    };
    question(info);
}

void UpgradeImpl::install() {
    singletonReciver* relay = singletonReciver::getInstance();
    const UpgradeData data = relay->upgradeData();
    const QString path = downloadClient::installerPath(data.versionNum);
    // A missing file skips this block and the next one; installPackage then returns 1, and the
    // user gets the retry box.
    if (QFile::exists(path) && !data.checksum.trimmed().isEmpty() && !matchesChecksum(path, data.checksum)) {
        // Changed since its download was checked: fetched anew on Retry.
        qCWarning(lcUpgrade) << "UpgradeImpl::install the installer does not match its checksum; removed";
        QFile::remove(path);
        showRetryBox();
        return;
    }
    if (QFile::exists(path) && data.checksum.trimmed().isEmpty()) {
        // Code is run only when its digest is known and matches: without
        // one the file is shown to the user, not run.
        qCDebug(lcUpgrade) << "UpgradeImpl::install the installer has no checksum to verify; shown, not run";
        MessageBoxInfo info;
        info.id = 5;
        info.title = vlText("VL10041", "Velmora升级");
        info.text = vlText("VL10560", "更新已下载到 %1，但无法验证，因此未自动安装。请确认该文件后自行安装。")
                        .arg(QDir::toNativeSeparators(path));
        info.focusButton = 0;
        // The check ends once the box is answered: at start-up the window
        // that follows would otherwise cover it where no window manager
        // keeps it on top.
        info.callback = [](MessageBoxReply) { emit singletonReciver::getInstance()->sgl_checkUpgradeFinish(false); };
        // The program keeps running on this path, so it must not go on counting as being upgraded.
        relay->setUpgrading(false);
        information(info);
        if (m_hooks.showFile) {
            m_hooks.showFile(path);
        } else {
            GuiCommon::showInExplorer(path);
        }
        return;
    }
    switch (installPackage()) {
        case 0:
            // The installer is running by now, so closing the prompt must not count as declining.
            m_prompt.setCloseAsCancel(false);
            m_prompt.close();
            // Clears the stored do-not-prompt choice, so it does not outlast the upgrade.
            if (CVelmoraDb::getInstance()->open()) UpgradeTable::getInstance()->setPromptUpgrade(false);
            TopSide::setTrayIconShown(false);
            upgradequit::quitApp();
            break;
        case 3:
            // The refused start leaves the installer on disk, so a new attempt from the prompt
            // needs no download as long as isDownloaded() still accepts the file.
            relay->setUpgrading(false);
            showPrompt();
            break;
        default:
            showRetryBox();
            break;
    }
}

// Returns 0 when the installer was started, 1 when it was not, or whatever the starter hook
// reports. The caller has to settle the checksum first, as install() does just before the call.
int UpgradeImpl::installPackage() {
    const QString path = QDir::toNativeSeparators(
        downloadClient::installerPath(singletonReciver::getInstance()->upgradeData().versionNum));
    if (path.isEmpty() || !QFile::exists(path)) {
        qCWarning(lcUpgrade, "%s the install file not found.\n", "UpgradeImpl::installPackage");
        return 1;
    }
    if (!QFile::setPermissions(path, kOwnerOnlyRun)) return 1;
    const QStringList arguments{QStringLiteral("/VERYSILENT"), QStringLiteral("/NORESTART")};
    int result = 1;
    if (m_hooks.starter) {
        result = m_hooks.starter(path, arguments);
    } else {
        // Detached, so the installer lives on when install() quits this program. This route yields
        // only 0 or 1; a 3 can come only from the hook.
        result = QProcess::startDetached(path, arguments) ? 0 : 1;
    }
    if (result == 3) qCDebug(lcUpgrade, "%s user cancel run install by admin.\n", "UpgradeImpl::installPackage");
    return result;
}
