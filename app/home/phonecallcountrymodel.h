// PhoneCallCountryModel: a list model of QML type PhoneCallCountryModel; empty until the meetings-home issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class PhoneCallCountryModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PhoneCallCountryModel(QObject* parent = nullptr);
    ~PhoneCallCountryModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
