// ChatsContentModel: a list model of QML type ChatsContentModel; empty until the contacts and chats issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class ChatsContentModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ChatsContentModel(QObject* parent = nullptr);
    ~ChatsContentModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
