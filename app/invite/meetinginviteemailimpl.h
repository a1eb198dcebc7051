// MeetingInviteEmailImpl: has the service mail invitations for one meeting
// to a list of addresses, in batches of 100, one batch at a time, and ends
// with whether any batch succeeded. Each result is matched to the batch that
// is awaited; a result of nobody's batch is dropped without stopping the run.
//
// Thread: the UI thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>

class MeetingInviteEmailImpl : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatchSize = 100;

    explicit MeetingInviteEmailImpl(QObject* parent = nullptr);
    ~MeetingInviteEmailImpl() override;

    // Starts an invitation; one still running is replaced. An empty list
    // finishes at once with false.
    void sendEmail(uint roomId, const QStringList& emails, const QDateTime& startTime, const QString& timeZoneCode);
    bool isSending() const;

    // "yyyy-MM-dd HH:mm:ss" in the zone of the IANA id (unknown: London).
    static QString startText(const QDateTime& startTime, const QString& zoneId);

signals:
    void sigInviteFinished(bool bSuccess);
    void sigErrorMsg(QString strError);

public slots:
    void slotSendEmailActionResult(int nResult, QVariant varInfo);

private:
    void sendNextBatch();
    void finish(bool success);

    struct Private;
    std::unique_ptr<Private> d;
};
