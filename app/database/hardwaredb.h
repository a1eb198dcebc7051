// HardwareDB: the account's registered devices in "Hardware.db" in the stores'
// folder, mirrored by a cache of one record per (type, id). Batches run in
// one transaction; the cache takes a change only after it is committed.
//
// Thread: the UI thread (created, used and deleted there).
#pragma once

#include <QMap>
#include <QObject>
#include <QVector>
#include <memory>

#include "rest/hardwaredetail.h"

class HardwareDB : public QObject {
    Q_OBJECT
public:
    static HardwareDB* createInstance();
    static HardwareDB* getInstance();
    static void destroyInstance();
    ~HardwareDB() override;

    // Replaces the cache with the table's rows.
    void load();
    bool contains(int type, int id) const;
    bool find(int type, int id, HardwareDetail& out) const;
    QMap<int, HardwareDetail> devicesOfType(int type) const;
    void insert(const HardwareDetail& record);
    void insertList(const QVector<HardwareDetail>& records);
    void update(const HardwareDetail& record);
    void updateList(const QVector<HardwareDetail>& records);
    // False only when the statement failed.
    bool remove(int type, int id);
    bool removeList(const QVector<HardwareDetail>& records);

    bool isOpen() const;
    QString path() const;
    static const char* connectionName() { return "Hardware.db"; }

private:
    HardwareDB();
    struct Private;
    std::unique_ptr<Private> m_d;
};
