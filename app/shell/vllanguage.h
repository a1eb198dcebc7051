// The translation tables as seen by QML (context property O_VlLan). Lives on
// the UI thread between the QML engine's set-up and its release.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class VlLanguage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList listLanguage READ listLanguage WRITE setListLanguage NOTIFY listLanguageChanged)
    Q_PROPERTY(int curLanIndex READ curLanIndex WRITE setCurLanIndex NOTIFY curLanIndexChanged)

public:
    static VlLanguage* createInstance();
    static VlLanguage* getInstance();
    static void destroyInstance();

    QStringList listLanguage() const;
    void setListLanguage(const QStringList& list);
    int curLanIndex() const;
    void setCurLanIndex(int index);

    Q_INVOKABLE bool load();
    Q_INVOKABLE bool switchLanguage(int nCurIndex);
    Q_INVOKABLE QString lanValue(int nLanIndex, QString strKey, QString strDefault);

signals:
    void listLanguageChanged(QStringList listLan);
    void curLanIndexChanged(int nCurLanIndex);

private:
    explicit VlLanguage(QObject* parent = nullptr);
};
