// ImContactsModelData: one contact of the contacts lists (QML type
// ImContactsModelData), as the contacts table fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>

class ImContactsModelData : public QObject {
    Q_OBJECT
    Q_PROPERTY(qulonglong userId READ userId CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QString remarkName READ remarkName CONSTANT)
    Q_PROPERTY(QString firstName READ firstName CONSTANT)
    Q_PROPERTY(QString lastName READ lastName CONSTANT)
    Q_PROPERTY(int ustate READ ustate CONSTANT)
    Q_PROPERTY(QString headColor READ headColor CONSTANT)
public:
    explicit ImContactsModelData(QObject* parent = nullptr);
    ~ImContactsModelData() override;
    // Copies the values, not the QObject identity.
    void copyFrom(const ImContactsModelData& other);

    quint64 userId() const { return m_userId; }
    QString email() const { return m_email; }
    QString remarkName() const { return m_remarkName; }
    QString firstName() const { return m_firstName; }
    QString lastName() const { return m_lastName; }
    quint64 timestamp() const { return m_timestamp; }
    int fstate() const { return m_fstate; }
    int ustate() const { return m_ustate; }
    quint64 createTime() const { return m_createTime; }
    QString headColor() const { return m_headColor; }

    void setUserId(quint64 v) { m_userId = v; }
    void setEmail(const QString& v) { m_email = v; }
    void setRemarkName(const QString& v) { m_remarkName = v; }
    void setFirstName(const QString& v) { m_firstName = v; }
    void setLastName(const QString& v) { m_lastName = v; }
    void setTimestamp(quint64 v) { m_timestamp = v; }
    void setFstate(int v) { m_fstate = v; }
    void setUstate(int v) { m_ustate = v; }
    void setCreateTime(quint64 v) { m_createTime = v; }
    void setHeadColor(const QString& v) { m_headColor = v; }

private:
    quint64 m_userId = 0;
    QString m_email;
    QString m_remarkName;
    QString m_firstName;
    QString m_lastName;
    quint64 m_timestamp = 0;
    int m_fstate = 0;
    int m_ustate = -1;
    quint64 m_createTime = 0;
    QString m_headColor;
};
