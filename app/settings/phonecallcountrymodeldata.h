// PhoneCallCountryModelData: one country of the call-in list (code, name).
// A setter stores and emits only on a change.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QPair>
#include <QString>

class PhoneCallCountryModelData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString countryCode READ countryCode WRITE setCountryCode NOTIFY countryCodeChanged)
    Q_PROPERTY(QString countryName READ countryName WRITE setCountryName NOTIFY countryNameChanged)
public:
    explicit PhoneCallCountryModelData(QObject* parent = nullptr);
    PhoneCallCountryModelData(const PhoneCallCountryModelData& other);
    PhoneCallCountryModelData& operator=(const PhoneCallCountryModelData& other);
    ~PhoneCallCountryModelData() override;

    QString countryCode() const { return m_data.first; }
    QString countryName() const { return m_data.second; }
    void setCountryCode(const QString& countryCode);
    void setCountryName(const QString& countryName);

signals:
    void countryCodeChanged(QString countryCode);
    void countryNameChanged(QString countryName);

private:
    QPair<QString, QString> m_data;  // code, name
};
