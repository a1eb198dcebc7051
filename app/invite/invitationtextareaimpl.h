// invitationTextAreaImpl: the typed list of invitee addresses behind the QML
// type InvitationTextAreaImpl: entries of a display text ("ann<ann@x.org>;")
// and an address, in the order typed; duplicates are kept.
//
// Thread: the UI thread.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class invitationTextAreaImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString formatedText READ formatedText WRITE setFormatedText NOTIFY formatedTextChanged)
public:
    struct InviInfo {
        QString displayText;
        QString email;
    };

    explicit invitationTextAreaImpl(QObject* parent = nullptr);
    ~invitationTextAreaImpl() override;

    QString formatedText() const { return m_formatedText; }
    // Announces every call.
    void setFormatedText(const QString& text);

    Q_INVOKABLE bool isValidEmail(const QString& emailAddr) const;
    // False for an address that is not valid.
    Q_INVOKABLE bool insertInviInfo(const QString& strNewInfo);
    // Removes the first entry showing that text.
    Q_INVOKABLE bool deleteInviInfo(const QString& strDelInfo);
    Q_INVOKABLE bool removeLastDisplayText();

    QStringList emailList() const;

signals:
    void formatedTextChanged(QString str);

private:
    void rebuild();

    QList<InviInfo> m_entries;
    QString m_formatedText;
};
