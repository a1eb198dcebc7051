// ScheduleMeetingNotificationModel: the fixed reminder choices of a scheduled
// meeting (minutes before the start; -1 is no reminder).
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVector>

struct ScheduleMeetingNotification {
    QString nameCN;
    QString nameUS;
    QString lanKey;
    int value = 0;
};

class ScheduleMeetingNotificationModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { NameCnRole = Qt::UserRole + 1, NameUsRole, LanKeyRole, ValueRole };

    explicit ScheduleMeetingNotificationModel(QObject* parent = nullptr);
    ~ScheduleMeetingNotificationModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = NameCnRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void append(const ScheduleMeetingNotification& row);

private:
    QVector<ScheduleMeetingNotification> m_rows;
};
