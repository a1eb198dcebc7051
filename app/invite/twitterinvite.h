// TwitterInvite: a small frameless dialog showing the Twitter site in the
// embedded web view, for inviting people through Twitter. The start page is
// a setting (ConfigMgr::twitterStartPage): an https address, or loopback;
// empty or anything else loads nothing. The web module is loaded on the
// dialog's first show, never before. The look comes from "upgrade.qss".
// userStateText gives a contact state's display text.
//
// Thread: the UI thread.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include "shell/ilanguagechangelistener.h"

class IVLWebView;
class QLabel;
class QPushButton;
class QVBoxLayout;

// 0 offline, 1 online, 2 in a meeting, -1 not a registered user; else "".
QString userStateText(int state);

class TwitterInvite : public QDialog, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit TwitterInvite(QWidget* parent);
    ~TwitterInvite() override;

    void onLanguageChanged() override {}

    // The address the page loads: the setting when allowed, else empty.
    static QUrl startPage(const QString& setting);
    IVLWebView* webView() const { return m_web; }
    QPushButton* exitButton() const { return m_exitBtn; }
    QLabel* titleLabel() const { return m_title; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_title;
    QPushButton* m_exitBtn;
    QVBoxLayout* m_body;
    IVLWebView* m_web = nullptr;
};
