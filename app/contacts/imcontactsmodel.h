// ImContactsModel: a list model of QML type ImContactsModel; empty until the contacts and chats issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class ImContactsModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ImContactsModel(QObject* parent = nullptr);
    ~ImContactsModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
