// DynamicTemplateContentImpl: asks the account web service for a meeting
// invitation text (a copy text or an e-mail text) filled with the meeting's
// subject, time, number, link and, for e-mails, the inviter's name. Each
// request returns its id; exactly one result follows per id, on the UI
// thread: the text, or a failure (the service's error, a lost request or no
// answer in time) through the signal of the kind that was asked for.
//
// Thread: the UI thread; OnGetDynamicTempContent is called on the worker's.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "webservice/getdynamictempcontent.h"

class CWebService;
class MeetingInfo;

class DynamicTemplateContentImpl : public QObject, public IGetDynamicTempContentNotify {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 30000;

    // webService null: the application's.
    explicit DynamicTemplateContentImpl(QObject* parent = nullptr, CWebService* webService = nullptr);
    ~DynamicTemplateContentImpl() override;

    // The request id, 0 when nothing was sent (then nothing follows).
    uint copyTemplate(const QString& number, const QString& subject, const QString& time, const QString& url);
    uint emailTemplate(const QString& number, const QString& subject, const QString& time, const QString& url);
    uint copyTemplate(const MeetingInfo& meeting);
    uint emailTemplate(const MeetingInfo& meeting);

    void setTimeoutMs(int timeoutMs);

    // The start of a meeting as invitation text: "Jan5，2019 9:30 Europe/London".
    static QString formatMeetingTime(const MeetingInfo& meeting);
    // The same for a date-time in the zone of a server zone code (unknown:
    // London); twelveHour from the user's time setting.
    // pattern empty: the translated default "MMMd，yyyy h:mm ap tz".
    static QString formatMeetingTime(const QDateTime& when, const QString& zoneCode, int language, bool twelveHour,
                                     const QString& pattern = QString());
    // The inviter's name of e-mail texts: the signed-in user's display name,
    // else the first remembered account, else empty.
    static QString inviteName();

    void OnGetDynamicTempContent(uint32_t taskId, int word, TemplateContentType type, const char* text) override;

signals:
    void copyTemplateResult(uint nID, bool success, QString strContent);
    void emailTemplateResult(uint nID, bool success, QString strContent);

private:
    uint send(bool email, const DynamicTempContentParam& param);
    void finish(uint taskId, int word, const QString& text);

    struct Private;
    std::unique_ptr<Private> d;
};
