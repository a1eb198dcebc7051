// VlSearchMgr: the home window's one search box (context property
// O_SearchMgr). Each change of the key restarts a 1000 ms pause; only its
// end searches the loaded meetings and the contacts and records the key in
// the user's search history.
//
// Thread: the UI thread; the searches run synchronously in the timer slot.
#pragma once

#include <QObject>
#include <QString>

class VlSearchDelayTimer;
class VlSearchHistoricalImpl;

class VlSearchMgr : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString searchRealKey READ searchRealKey WRITE setSearchRealKey NOTIFY searchRealKeyChanged)
    Q_PROPERTY(bool searching READ searching WRITE setSearching NOTIFY searchingChanged)
public:
    static constexpr int kDelayMsec = 1000;

    static VlSearchMgr* createInstance();
    // Null before createInstance.
    static VlSearchMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlSearchMgr() override;

    QString searchRealKey() const { return m_searchRealKey; }
    // Stores and emits on every call.
    void setSearchRealKey(const QString& key);
    bool searching() const { return m_searching; }
    // Stores and emits on every call.
    void setSearching(bool searching);

    // The key trimmed at both ends; an unchanged key leaves the pending pause
    // alone, a changed one restarts it. Always true.
    Q_INVOKABLE bool search(QString strSearchKey);
    // Empties the meeting and contact results; true.
    Q_INVOKABLE bool clearSearchData();
    Q_INVOKABLE VlSearchHistoricalImpl* getSearchHistoricalImpl() const { return m_pHistory; }

    // At IM sign-in: the history of the user now logged in.
    void loadSearchHistorical();
    // At logout: empties the history model (the file stays) and forgets the
    // key without notifying.
    void resetSearch();

    // Replaces the pause timer (the manager takes it as a child); for tests.
    void setDelayTimer(VlSearchDelayTimer* timer);

public slots:
    void slotDelaySearch();

signals:
    void searchRealKeyChanged(QString searchKey);
    void searchingChanged(bool searching);

private:
    explicit VlSearchMgr(QObject* parent = nullptr);

    VlSearchHistoricalImpl* m_pHistory;  // child
    VlSearchDelayTimer* m_pTimer;        // child
    QString m_searchRealKey;
    bool m_searching = false;
};
