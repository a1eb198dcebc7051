// ScheduleMeetingTimeModel: one column of texts (zone ids, hours, minutes) for
// the schedule form's choice lists, with a lookup from text to row. A text
// appended twice maps to its last row.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QStringList>

class ScheduleMeetingTimeModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { TextRole = Qt::UserRole + 1 };

    explicit ScheduleMeetingTimeModel(QObject* parent = nullptr);
    ~ScheduleMeetingTimeModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = TextRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void append(const QString& text);
    // Empty for a row out of range.
    Q_INVOKABLE QString textAt(int row) const;
    // -1 when the text was never appended.
    Q_INVOKABLE int indexOf(const QString& text) const;
    // Room for n rows ahead of a fill.
    void reserve(int n);

private:
    QStringList m_texts;
    QHash<QString, int> m_index;
};
