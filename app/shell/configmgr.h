// The main program's own settings beside the core configuration: client
// version and platform, account-page addresses, Google and Outlook OAuth
// endpoints, meeting audio defaults, the share option and calendar-file
// support (context property O_ConfigMgr). UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class ClientConfig;
class ConfigMgrPrivate;
class MeetingSetting;
class OmsUrlConfig;
class ShareConfig;
class ThirdCalendarConfig;
class ThirdContactsConfig;

class ConfigMgr : public QObject {
    Q_OBJECT
    Q_PROPERTY(int google READ google NOTIFY googleChanged)
    Q_PROPERTY(int facebook READ facebook NOTIFY facebookChanged)
    Q_PROPERTY(int outlook READ outlook NOTIFY outlookChanged)
    Q_PROPERTY(bool supportIcsFile READ supportIcsFile WRITE setSupportIcsFile NOTIFY supportIcsFileChanged)

public:
    static ConfigMgr* createInstance();
    static ConfigMgr* getInstance();
    static void destroyInstance();

    ~ConfigMgr() override;

    // Constant for this build.
    static bool isWindows() { return true; }
    static bool isMac() { return false; }

    int google() const;
    int facebook() const;
    int outlook() const;
    bool supportIcsFile() const;
    void setSupportIcsFile(bool support);

    Q_INVOKABLE MeetingSetting* meetingSetting();
    Q_INVOKABLE ClientConfig* clientConfig();
    Q_INVOKABLE OmsUrlConfig* omsUrlConfig();
    Q_INVOKABLE ThirdContactsConfig* thirdContactsConfig(int nThirdPaltform);
    Q_INVOKABLE ThirdCalendarConfig* thirdCalendarConfig(int nThirdPaltform);
    Q_INVOKABLE ShareConfig* shareConfig();

    // Fills every object from the core configuration, the ini file and the
    // native settings. Run once after start-up.
    void load();
    void saveMeetingSetting();
    void saveShareConfig();

    // "<documents>/Velmora/com.velmora.settings.ini".
    QString iniPath() const;
    // The web-mail service's address, from the login settings' web-mail host
    // that the mail services read too; kDefaultWebMailAddress when unusable.
    static constexpr const char* kDefaultWebMailAddress = "https://mail.google.com";
    QString webMailAddress() const;
    // The configured web-mail host, or the default when the setting is
    // unusable; the mail services read it too.
    static QString webMailHost();
    // The web domain named in calendar files (setting Calendar/ProductDomain).
    QString calendarProductDomain() const;
    // The Twitter dialog's start page (setting Twitter/StartPage); empty: none.
    QString twitterStartPage() const;

signals:
    void googleChanged();
    void facebookChanged();
    void outlookChanged();
    void supportIcsFileChanged(bool icsSupport);

private:
    explicit ConfigMgr(QObject* parent = nullptr);
    std::unique_ptr<ConfigMgrPrivate> d;
};
