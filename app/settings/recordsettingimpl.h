// RecordSettingImpl: the recording page's object: what a recording holds
// (2 video and audio, 3 audio only), its folder and its frame rate.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class RecordSettingImplPrivate;

class RecordSettingImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(int recordType READ recordType WRITE setRecordType NOTIFY recordTypeChanged)
    Q_PROPERTY(QString recordPath READ recordPath WRITE setRecordPath NOTIFY recordPathChanged)
    Q_PROPERTY(int recordQuality READ recordQuality WRITE setRecordQuality NOTIFY recordQualityChanged)
    Q_PROPERTY(int recordQualityMax READ recordQualityMax WRITE setRecordQualityMax NOTIFY recordQualityMaxChanged)
    Q_PROPERTY(int recordQualityMin READ recordQualityMin WRITE setRecordQualityMin NOTIFY recordQualityMinChanged)
public:
    explicit RecordSettingImpl(QObject* parent = nullptr);
    ~RecordSettingImpl() override;

    int recordType() const;
    QString recordPath() const;
    int recordQuality() const;
    int recordQualityMax() const;
    int recordQualityMin() const;
    // Store and always emit.
    void setRecordType(int nType);
    Q_INVOKABLE void setRecordPath(QString strPath);
    void setRecordQuality(int qua);
    void setRecordQualityMax(int quaMax);
    void setRecordQualityMin(int quaMin);

    Q_INVOKABLE bool load();
    Q_INVOKABLE bool save();
    Q_INVOKABLE bool reset();
    Q_INVOKABLE bool onRecordTypeChanged(int nValue);
    Q_INVOKABLE bool onSavePathChanged(QString strPath);
    // Makes the folder when missing and opens it in the desktop's file
    // browser; false when it could not be made or opened.
    Q_INVOKABLE bool onOpenUrl(QString str);
    Q_INVOKABLE bool onRecordQuality(int qua);

    // The folder dialog's start and answer.
    Q_INVOKABLE QUrl folderUrl(const QString& path) const;
    Q_INVOKABLE QString localPath(const QUrl& url) const;

    // The folder an empty stored path gets for a user with this e-mail: the
    // application data folder, the e-mail as one folder name, "Recording";
    // empty when the e-mail cannot be one folder name.
    static QString userRecordingFolder(const QString& email);

signals:
    void recordTypeChanged(int nType);
    void recordPathChanged(QString strPath);
    void recordQualityChanged(int qua);
    void recordQualityMaxChanged(int quaMax);
    void recordQualityMinChanged(int quaMin);

private:
    std::unique_ptr<RecordSettingImplPrivate> d;
};
