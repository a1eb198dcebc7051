// UpgradeImpl: the client upgrade's controller. It starts a check, decides
// on its answer (prompt or not), and on Upgrade downloads the installer,
// decides whether it may run, starts it with "/VERYSILENT /NORESTART" and
// quits the program the normal way. An installer runs only when the
// record names its checksum and the file matches it right before it is
// started; one without a checksum is shown to the user instead, one that no
// longer matches is removed and the retry box offers a fresh download.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

#include "actions/iupgradenotify.h"
#include "upgrade/downloadclient.h"
#include "upgrade/downloadprogresswdt.h"
#include "upgrade/upgradepromptwdt.h"
#include "upgrade/vlupgradeaction.h"
#include "widgets/messageboxinfo.h"

class UpgradeImpl : public QObject, public IUpgradeNotify {
    Q_OBJECT
public:
    // What the flow asks of the rest of the program; each empty member
    // takes the program's own (tests put theirs in place).
    struct Hooks {
        std::function<bool()> meetingWindowVisible;
        std::function<bool()> inMeeting;
        // Starts the installer; 0 started, 1 failed, 3 elevation refused.
        std::function<int(const QString& program, const QStringList& arguments)> starter;
        std::function<void(const QString& path)> showFile;
        std::function<void(const MessageBoxInfo&)> information;
        std::function<void(const MessageBoxCustomInfo&)> question;
    };

    explicit UpgradeImpl(QObject* parent = nullptr);
    ~UpgradeImpl() override;

    void setHooks(const Hooks& hooks) { m_hooks = hooks; }

    void startCheck();
    int checksStarted() const { return m_checks; }

    void OnActionResult(int, int) override {}
    bool OnNeedUpdate(int result, bool mustUpdate) override;
    bool OnNoNeedUpdate() override;

    int installPackage();

    vlUpgradeAction* action() { return &m_action; }
    downloadClient* downloader() { return &m_download; }
    upgradePromptWdt* prompt() { return &m_prompt; }
    downloadProgressWdt* progress() { return &m_progress; }

private:
    void onUpgrade();
    void onCancel();
    void onDownloadFinish();
    void onDownloadFailed();
    void install();
    void showRetryBox();
    void showPrompt();
    void forgetStaleInstaller(const QString& versionNum);
    bool meetingWindowVisible() const;
    bool inMeeting() const;
    void information(const MessageBoxInfo& info);
    void question(const MessageBoxCustomInfo& info);

    vlUpgradeAction m_action;
    downloadClient m_download;
    upgradePromptWdt m_prompt;
    downloadProgressWdt m_progress;
    Hooks m_hooks;
    int m_checks = 0;
};
