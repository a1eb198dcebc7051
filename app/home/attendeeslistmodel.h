// AttendeesListModel: the people who took part in one past meeting, as rows
// for a QML list (name, role, e-mail). Rows arrive page by page.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVector>

struct AttendeesInfo {
    QString name;
    int role = 2;  // 1: the meeting's host
    QString email;
};

class AttendeesListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
public:
    enum Roles { NameRole = Qt::UserRole + 1, RoleRole, EmailRole };

    explicit AttendeesListModel(QObject* parent = nullptr);
    ~AttendeesListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    // Only announces the current row count.
    void setCount(int count);
    Q_INVOKABLE int getCount() const { return count(); }

    bool append(const AttendeesInfo& info);
    void clear();

signals:
    void countChanged(int val);

private:
    QList<AttendeesInfo*> m_rows;  // owned
};

Q_DECLARE_METATYPE(AttendeesInfo)
