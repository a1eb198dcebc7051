// qmlControlsStyle: the named styles of the QML controls (context property
// O_Style). The least the QML engine needs: the current style's groups.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QVariantMap>

class qmlControlsStyle : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap styles READ styles NOTIFY stylesChanged)
public:
    static qmlControlsStyle* createInstance();
    static qmlControlsStyle* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~qmlControlsStyle() override;

    QVariantMap styles() const { return m_styles; }

signals:
    void stylesChanged(QVariantMap styles);

private:
    explicit qmlControlsStyle(QObject* parent = nullptr);
    QVariantMap m_styles;
};
