// InviterListModel: the users invited to a meeting, one row each (roles
// "name" and "email"), filled page by page by its owner.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVector>

struct InviterInfo {
    QString name;
    QString email;
};
Q_DECLARE_METATYPE(InviterInfo)

class InviterListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ getCount WRITE setCount NOTIFY countChanged)
public:
    enum Roles { NameRole = Qt::UserRole + 1, EmailRole };

    explicit InviterListModel(QObject* parent = nullptr);
    ~InviterListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int getCount() const { return m_rows.size(); }
    // Only announces the current row count.
    void setCount(int count);
    bool append(const InviterInfo& info);
    void clear();

signals:
    void countChanged(int val);

private:
    QList<InviterInfo> m_rows;
};
