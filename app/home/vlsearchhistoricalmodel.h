// VlSearchHistoricalModel: the user's recent search texts, newest first, for
// the history page of the search panel (role 257 "name").
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

class VlSearchHistoricalModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
public:
    enum Roles { NameRole = Qt::UserRole + 1 };

    explicit VlSearchHistoricalModel(QObject* parent = nullptr);
    ~VlSearchHistoricalModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_count; }
    // Emits on every call.
    void setCount(int count);

    void append(const QString& text);
    void prepend(const QString& text);
    // Nothing when the row is out of range.
    void removeAt(int row);
    void clear();
    // False when the row is out of range.
    bool at(int row, QString& text) const;
    // The first row holding exactly this text (case sensitive), else -1.
    int indexOf(const QString& text) const;
    QStringList texts() const { return m_rows; }

signals:
    void countChanged(int count);

private:
    void insertAt(int row, const QString& text);

    QStringList m_rows;
    int m_count = 0;
};
