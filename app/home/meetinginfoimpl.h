// MeetingInfoImpl: the data and actions of the meeting-information window:
// the running meeting's name, number, host, join link and description as
// read from the engine's container, the host's rename and re-describe (sent
// to the meeting record over REST, then to the conference once the server
// took it) and the two clipboard copies.
//
// Thread: the UI thread. REST results come back through a receiver that
// hands them to this thread before anything is looked at.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class IConfDataContainer;
class MeetingInfoImplPrivate;

class MeetingInfoImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(uint roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
    Q_PROPERTY(bool titleEditable READ titleEditable WRITE setTitleEditable NOTIFY titleEditableChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString num READ num WRITE setNum NOTIFY numChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString desc READ desc WRITE setDesc NOTIFY descChanged)
public:
    explicit MeetingInfoImpl(QObject* parent = nullptr);
    ~MeetingInfoImpl() override;

    // The longest title in UTF-8 bytes and the longest description in
    // characters.
    static constexpr int kMaxTitleBytes = 120;
    static constexpr int kMaxDescChars = 300;

    uint roomId() const;
    // Stores without emitting: the window never follows a room id change.
    void setRoomId(uint roomId);
    bool titleEditable() const;
    void setTitleEditable(bool bol);
    QString title() const;
    QString num() const;
    void setNum(const QString& str);
    QString host() const;
    void setHost(const QString& str);
    QString url() const;
    void setUrl(const QString& str);
    QString desc() const;

    Q_INVOKABLE void setTitle(const QString& str);
    Q_INVOKABLE void setDesc(const QString& strDesc);
    // Reads the running meeting from the container.
    Q_INVOKABLE void load();
    Q_INVOKABLE void saveMeetingTitle();
    Q_INVOKABLE void saveMeetingDesc();
    Q_INVOKABLE void copyMeetingInfo();
    Q_INVOKABLE void copyMeetingUrl();
    // Called on every change of the title field: filters and limits it.
    Q_INVOKABLE void onTitleChanged(const QString& str);

    // The title without the characters a meeting name may not hold, without
    // line breaks, and cut to kMaxTitleBytes of UTF-8.
    static QString filterTitle(const QString& str);
    static QString limitTitle(const QString& str);
    static QString limitDesc(const QString& str);

    // Tests put their own container in place; null restores the application's.
    static void setContainerOverride(IConfDataContainer* container);
    static IConfDataContainer* container();

signals:
    void roomIdChanged(uint roomId);
    void titleEditableChanged(bool bol);
    void titleChanged(QString str);
    void numChanged(QString str);
    void hostChanged(QString str);
    void urlChanged(QString str);
    void descChanged(QString str);
    // A save the server refused; the values were put back. tips is the text
    // to show.
    void saveFailed(QString tips);

private:
    friend class MeetingInfoImplPrivate;
    std::unique_ptr<MeetingInfoImplPrivate> d;
};
