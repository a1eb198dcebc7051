// EmailService: lets the user write a mail in an outside program: the web
// mailer's compose page or a "mailto:" link, subject and body filled in;
// also a form-style URL encoder. Its web-service mail path sends nothing.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class EmailService : public QObject {
    Q_OBJECT
public:
    static EmailService* getInstance();
    ~EmailService() override;

    bool sendEmailByGmail(const QString& subject, const QString& body);
    // A backslash followed by "n" in the body stands for a line break.
    bool sendEmailByMailto(const QString& subject, const QString& body);
    // Form-style percent encoding; the target is always terminated and never
    // receives more than targetLength bytes. True when something was written
    // and everything fitted.
    static bool urlEncode(const char* source, int sourceLength, char* target, int targetLength);
    // Takes the request and reports true; it sends nothing and emits nothing.
    bool sendEmailByWebService(int value1, int value2, int value3);

    // The links as they are opened; `to` is the recipient (may be empty).
    static QUrl webMailUrl(const QString& host, const QString& subject, const QString& body,
                           const QString& to = QString());
    static QUrl mailtoUrl(const QString& subject, const QString& body, const QString& to = QString());
    // The configured web-mail host, or the default when the setting is unusable.
    static QString webMailHost();

signals:
    void sgl_sendEmailByWebServiceResult(bool res);

private:
    EmailService();
    struct Private;
    std::unique_ptr<Private> d;
};
