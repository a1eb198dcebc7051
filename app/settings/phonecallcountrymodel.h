// PhoneCallCountryModel: the countries of the call-in list, in the server's
// order. Roles: 257 "countryCode", 258 "countryName".
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QMap>
#include <memory>
#include <vector>

#include "settings/phonecallcountrymodeldata.h"

class PhoneCallCountryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { CountryCodeRole = Qt::UserRole + 1, CountryNameRole };

    explicit PhoneCallCountryModel(QObject* parent = nullptr);
    ~PhoneCallCountryModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Appends a copy at the end.
    void append(const PhoneCallCountryModelData& data);
    void clear();

private:
    std::vector<std::unique_ptr<PhoneCallCountryModelData>> m_rows;
    QMap<QString, int> m_rowByCode;
    QMap<QString, int> m_rowByName;
};
