// The named control styles of the QML windows (context property O_Style):
// the table is read once from the compiled-in resource; QML binds to the
// groups of the current style. UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class qmlControlsStyle : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap styles READ styles WRITE setStyles NOTIFY stylesChanged)

public:
    static qmlControlsStyle* createInstance();
    static qmlControlsStyle* getInstance();
    static void destroyInstance();

    // The table the program reads at construction.
    static QString defaultTablePath();

    ~qmlControlsStyle() override;

    QVariantMap styles() const;
    // Announces every call, also when the map is the current one: bindings
    // re-read their group.
    void setStyles(const QVariantMap& varStyle);

    QString defaultStyle() const { return m_defaultStyle; }
    QVariantMap allStyles() const { return m_allStyles; }

    // Reads a table; an empty, missing, unreadable or malformed one leaves
    // everything as it was. Public so that other tables can be tried.
    bool loadTable(const QString& path);

    Q_INVOKABLE void changeStyle(QString strStyle);
    Q_INVOKABLE void resetStyle();
    Q_INVOKABLE QStringList getStyleTypeList();

signals:
    void stylesChanged(QVariantMap varStyle);

private:
    explicit qmlControlsStyle(QObject* parent = nullptr);

    QString m_defaultStyle;
    QVariantMap m_styles;
    QVariantMap m_allStyles;
};
