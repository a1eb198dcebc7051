// PhoneCallPhoneNumModel: the call-in numbers of one country. Role 257
// "phoneNum".
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QMap>
#include <QStringList>

// A flat, read-only list for views: rows enter through append() and leave together through
// clear().
class PhoneCallPhoneNumModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { PhoneNumRole = Qt::UserRole + 1 };

    explicit PhoneCallPhoneNumModel(QObject* parent = nullptr);
    ~PhoneCallPhoneNumModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void append(const QString& number);
    void clear();

private:
    // The index in this list is the row number.
    QStringList m_numbers;
    // Changed together with m_numbers. A repeated number has a single key, holding its latest row.
    QMap<QString, int> m_rowByNumber;
};
