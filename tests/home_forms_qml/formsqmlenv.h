// What the schedule and meeting-information form tests reach from QML: the
// local REST server's recorded requests and faults, the fixed clock, and a
// meeting-information object that records the calls the window makes.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace restpeer {
class RestPeer;
}

class FormsQmlEnv : public QObject {
    Q_OBJECT
public:
    explicit FormsQmlEnv(restpeer::RestPeer* peer, QObject* parent = nullptr) : QObject(parent), m_peer(peer) {}

    // Bodies (JSON objects) of the requests whose path ends with the text.
    Q_INVOKABLE QVariantList bodies(const QString& pathEnd) const;
    Q_INVOKABLE void clearRequests();
    // The server holds its answers while stalled.
    Q_INVOKABLE void setStalled(bool stalled);
    // Now, as a UTC "yyyy-MM-dd HH:mm".
    Q_INVOKABLE void setNow(const QString& utc);
    Q_INVOKABLE QString text(const QString& key, const QString& fallback) const;

private:
    restpeer::RestPeer* m_peer;
};

// The meeting-information window's object as the window sees it; calls are
// recorded in order.
class TestMeetingInfoImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool titleEditable MEMBER m_titleEditable NOTIFY titleEditableChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString num MEMBER m_num NOTIFY numChanged)
    Q_PROPERTY(QString host MEMBER m_host NOTIFY hostChanged)
    Q_PROPERTY(QString url MEMBER m_url NOTIFY urlChanged)
    Q_PROPERTY(QString desc READ desc NOTIFY descChanged)
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)
public:
    using QObject::QObject;
    QString title() const { return m_title; }
    QString desc() const { return m_desc; }
    QStringList calls() const { return m_calls; }

    Q_INVOKABLE void setTitle(const QString& str) {
        m_title = str;
        emit titleChanged(str);
    }
    Q_INVOKABLE void setDesc(const QString& str) {
        record(QStringLiteral("setDesc:") + str);
        m_desc = str;
        emit descChanged(str);
    }
    Q_INVOKABLE void load() { record(QStringLiteral("load")); }
    Q_INVOKABLE void saveMeetingTitle() { record(QStringLiteral("saveTitle:") + m_title); }
    Q_INVOKABLE void saveMeetingDesc() { record(QStringLiteral("saveDesc:") + m_desc); }
    Q_INVOKABLE void copyMeetingInfo() { record(QStringLiteral("copyInfo")); }
    Q_INVOKABLE void copyMeetingUrl() { record(QStringLiteral("copyUrl")); }
    // As the real object: the field's text, filtered, becomes the title.
    Q_INVOKABLE void onTitleChanged(const QString& str);
    Q_INVOKABLE void clearCalls() {
        m_calls.clear();
        emit callsChanged();
    }

signals:
    void titleEditableChanged();
    void titleChanged(QString str);
    void numChanged();
    void hostChanged();
    void urlChanged();
    void descChanged(QString str);
    void saveFailed(QString tips);
    void callsChanged();

private:
    void record(const QString& call) {
        m_calls.append(call);
        emit callsChanged();
    }
    bool m_titleEditable = false;
    QString m_title;
    QString m_num;
    QString m_host;
    QString m_url;
    QString m_desc;
    QStringList m_calls;
};
