// SendEmailImpl: invitations to join the product mailed to contacts, with a
// guard against sending the same invitation again within 60 seconds; the
// outcome is a toast text. QML type SendEmailImpl.
//
// Thread: the UI thread.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class GeneralMailImpl;
class IConfDataContainer;

class SendEmailImpl : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kRepeatGuardMs = 60000;

    explicit SendEmailImpl(QObject* parent = nullptr);
    ~SendEmailImpl() override;

    Q_INVOKABLE void joinVelmora(const QString& strInvitedEmail, const QString& strInvitedNickName);

    // For tests: the clock (milliseconds since the epoch; empty: the system's)
    // and the container of the mail requests (null: the application's).
    void setClock(std::function<qint64()> clock);
    void setContainer(IConfDataContainer* container);
    GeneralMailImpl* mailer() const;

signals:
    void sigInviteMailToast(QString email, QString toastMsg);

public slots:
    void slotSendInviteMailResult(uint nID, bool success, QString strInvitedEmail);

private:
    qint64 now() const;

    std::unique_ptr<GeneralMailImpl> m_mailer;
    IConfDataContainer* m_container = nullptr;
    std::function<qint64()> m_clock;
    QMap<QString, qint64> m_lastSent;
    QMap<uint, QString> m_pending;
};
