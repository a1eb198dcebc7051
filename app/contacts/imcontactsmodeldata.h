// ImContactsModelData: one contact of the contacts lists (QML type
// ImContactsModelData, also a meta type so a contact travels by value in a
// QVariant), as the contacts table fills it. Setting the remark name keeps
// the index letter (grouName) in step: A to Z for an ASCII letter, "#" for
// anything else; an empty name keeps the letter.
//
// Thread: the UI thread.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

class ImContactsModelData : public QObject {
    Q_OBJECT
    Q_PROPERTY(qulonglong userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString remarkName READ remarkName WRITE setRemarkName NOTIFY remarkNameChanged)
    Q_PROPERTY(QString firstName READ firstName WRITE setFirstName NOTIFY firstNameChanged)
    Q_PROPERTY(QString lastName READ lastName WRITE setLastName NOTIFY lastNameChanged)
    Q_PROPERTY(qulonglong timestamp READ timestamp WRITE setTimestamp NOTIFY timestampChanged)
    Q_PROPERTY(int fstate READ fstate WRITE setFstate NOTIFY fstateChanged)
    Q_PROPERTY(int ustate READ ustate WRITE setUstate NOTIFY ustateChanged)
    Q_PROPERTY(qulonglong createTime READ createTime WRITE setCreateTime NOTIFY createTimeChanged)
    Q_PROPERTY(QString headColor READ headColor WRITE setHeadColor NOTIFY headColorChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(QString grouName READ grouName WRITE setGrouName NOTIFY grouNameChanged)
    Q_PROPERTY(bool inChats READ inChats WRITE setInChats NOTIFY inChatsChanged)
public:
    explicit ImContactsModelData(QObject* parent = nullptr);
    // A copy without parent holding the same values; emits nothing.
    ImContactsModelData(const ImContactsModelData& other);
    ~ImContactsModelData() override;
    // Sets every property from other through the setters, in declaration
    // order (the copied group letter wins over the one the name gives).
    void copyFrom(const ImContactsModelData& other);

    // The index letter a remark name gives: "A".."Z" or "#"; empty for "".
    static QString groupLetter(const QString& remarkName);

    qulonglong userId() const { return m_userId; }
    QString email() const { return m_email; }
    QString remarkName() const { return m_remarkName; }
    QString firstName() const { return m_firstName; }
    QString lastName() const { return m_lastName; }
    qulonglong timestamp() const { return m_timestamp; }
    int fstate() const { return m_fstate; }
    int ustate() const { return m_ustate; }
    qulonglong createTime() const { return m_createTime; }
    QString headColor() const { return m_headColor; }
    bool selected() const { return m_selected; }
    QString grouName() const { return m_grouName; }
    bool inChats() const { return m_inChats; }

    void setUserId(qulonglong v);
    void setEmail(const QString& v);
    void setRemarkName(const QString& v);
    void setFirstName(const QString& v);
    void setLastName(const QString& v);
    void setTimestamp(qulonglong v);
    void setFstate(int v);
    void setUstate(int v);
    void setCreateTime(qulonglong v);
    void setHeadColor(const QString& v);
    void setSelected(bool v);
    void setGrouName(const QString& v);
    // Always stores and emits.
    void setInChats(bool v);

signals:
    void userIdChanged(qulonglong nUserId);
    void emailChanged(QString strEmail);
    void remarkNameChanged(QString strRemarkName);
    void firstNameChanged(QString strFirstName);
    void lastNameChanged(QString strLastName);
    void timestampChanged(qulonglong tTimestamp);
    void fstateChanged(int nState);
    void ustateChanged(int nState);
    void createTimeChanged(qulonglong tCreateTime);
    void headColorChanged(QString strHeadColor);
    void selectedChanged(bool bSelected);
    void grouNameChanged(QString groupName);
    void inChatsChanged(bool inChats);

private:
    qulonglong m_userId = 0;
    QString m_email;
    QString m_remarkName;
    QString m_firstName;
    QString m_lastName;
    qulonglong m_timestamp = 0;
    int m_fstate = 0;
    int m_ustate = 0;
    qulonglong m_createTime = 0;
    QString m_headColor;
    bool m_selected = false;
    QString m_grouName;
    bool m_inChats = false;
};

Q_DECLARE_METATYPE(ImContactsModelData)
