// SystemNavigationModel: the rows of the settings window's page list.
// Roles: 257 "pageKey", 258 "lanKey", 259 "lanDefault".
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <memory>
#include <vector>

#include "settings/systemnavigationinfo.h"

class SystemNavigationModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString initPageKey READ initPageKey WRITE setInitPageKey NOTIFY initPageKeyChanged)
public:
    enum Roles { PageKeyRole = Qt::UserRole + 1, LanKeyRole, LanDefaultRole };

    explicit SystemNavigationModel(QObject* parent = nullptr);
    ~SystemNavigationModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Appends a copy as the last row; true.
    Q_INVOKABLE bool addModeInfo(SystemNavigationInfo itemInfo);
    // False, the list unchanged, for an index outside 0 .. count - 1.
    Q_INVOKABLE bool delModeInfo(int nIndex);
    Q_INVOKABLE bool updateModeInfo(int nIndex, SystemNavigationInfo info);
    Q_INVOKABLE void clearModeInfo();
    Q_INVOKABLE int count() const;
    // Empty for an index outside the list.
    Q_INVOKABLE QString getPageKey(int index) const;

    QString initPageKey() const { return m_initPageKey; }
    // Always emits, also for the same value.
    void setInitPageKey(const QString& strKey);

signals:
    void initPageKeyChanged(QString strKey);

private:
    bool inRange(int index) const { return index >= 0 && index < count(); }

    std::vector<std::unique_ptr<SystemNavigationInfo>> m_rows;
    QString m_initPageKey = QStringLiteral("Page_NormalSetting");
};
