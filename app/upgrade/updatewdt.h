// updateWdt: the check-for-updates dialog of the home window's menu: the
// current version, Upgrade (starts a check and waits for its end) and
// Cancel. A check that finds nothing newer says so in a box.
//
// Thread: the UI thread.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "shell/ilanguagechangelistener.h"

class QLabel;
class QPushButton;
class VlTitleBar;
class updateWdtPrivate;

class updateWdt : public QDialog, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit updateWdt(QWidget* parent = nullptr);
    ~updateWdt() override;

    // The client's version for display: the configured Version cut before
    // its last "."; a version without "." whole.
    static QString currentClientVersion();
    static QString displayVersion(const QString& version);

    // What Upgrade starts; by default VelmoraApp::checkUpgrade. Tests put
    // their own in place (an empty function restores the default).
    static void setCheckStarter(std::function<void()> starter);

    void onLanguageChanged() override;

    QPushButton* upgradeButton() const;
    QPushButton* cancelButton() const;
    QLabel* versionLabel() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onUpgrade();

    std::unique_ptr<updateWdtPrivate> d;
    VlTitleBar* m_titleBar = nullptr;
};
