// Whether the program's own windows are left out of a shared screen. UI thread.
#pragma once

#include <QObject>
#include <memory>

class ShareConfigPrivate;

class ShareConfig : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hideVelmoraWin READ hideVelmoraWin WRITE setHideVelmoraWin NOTIFY hideVelmoraWinChanged)

public:
    explicit ShareConfig(QObject* parent = nullptr);
    ~ShareConfig() override;

    bool hideVelmoraWin() const;
    void setHideVelmoraWin(bool hideVelmoraWin);

signals:
    void hideVelmoraWinChanged(bool hideVelmoraWin);

private:
    std::unique_ptr<ShareConfigPrivate> d;
};
