// VlSearchMgr: the meeting search and its history (context property
// O_SearchMgr). The meetings-home issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>

class VlSearchMgr : public QObject {
    Q_OBJECT
public:
    static VlSearchMgr* createInstance();
    static VlSearchMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlSearchMgr() override;

    // Reads the search history again (after the IM login).
    void reload();
    Q_INVOKABLE void search(const QString& text);

signals:
    void historyReloaded();
    void searchRequested(QString text);

private:
    explicit VlSearchMgr(QObject* parent = nullptr);
};
