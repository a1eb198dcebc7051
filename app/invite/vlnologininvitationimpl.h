// VlNoLoginInvitationImpl: the guest's invitation actions on the current
// meeting (QML type VlNoLoginInvitationImpl): the invitation text opened in
// the mail client or the web mailer, or copied, and the join link copied.
// Without a current room record every action sends nothing and says false.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <memory>

class CWebService;
class DynamicTemplateContentImpl;
class IConfDataContainer;

class VlNoLoginInvitationImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString toastMsg READ toastMsg WRITE setToastMsg NOTIFY toastMsgChanged)
public:
    explicit VlNoLoginInvitationImpl(QObject* parent = nullptr);
    ~VlNoLoginInvitationImpl() override;

    QString toastMsg() const { return m_toastMsg; }
    // Announces every call, also an unchanged text.
    void setToastMsg(const QString& text);

    Q_INVOKABLE bool openDefaultEmail();
    Q_INVOKABLE bool openGMail();
    Q_INVOKABLE bool copyInfo();
    Q_INVOKABLE bool copyUrl();

    // For tests: the container of the room record and the web service of the
    // template requests (null: the application's).
    void setContainer(IConfDataContainer* container);
    void setWebService(CWebService* webService);

signals:
    void toastMsgChanged(QString toastMsg);
    void openEmailSuccessed();

public slots:
    void slotEmailTemplate(uint nID, bool success, QString strContent);
    void slotCopyTemplate(uint nID, bool success, QString strContent);

private:
    enum Purpose { OpenMailClient = 0, OpenWebMail = 1, CopyText = 2 };
    bool request(Purpose purpose);
    bool copy(const QString& text);
    IConfDataContainer* container() const;

    std::unique_ptr<DynamicTemplateContentImpl> m_templates;
    std::map<uint, Purpose> m_pending;
    IConfDataContainer* m_container = nullptr;
    QString m_toastMsg;
};
