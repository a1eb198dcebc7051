// ShareSettingImpl: the sharing page's object: whether the program's own
// windows take part in a shared desktop. Stored as the share configuration's
// "hide the program's windows" flag, the inverse of what the box shows.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <memory>

class ShareSettingImplPrivate;

class ShareSettingImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shareVlWin READ shareVlWin WRITE setShareVlWin NOTIFY shareVlWinChanged)
public:
    explicit ShareSettingImpl(QObject* parent = nullptr);
    ~ShareSettingImpl() override;

    bool shareVlWin() const;
    // Store and always emit.
    Q_INVOKABLE void setShareVlWin(bool bol);

    Q_INVOKABLE bool load();
    // Stores the flag and tells the screen-share host (VncShowSelf).
    Q_INVOKABLE bool save();
    Q_INVOKABLE bool reset();

signals:
    void shareVlWinChanged(bool bol);

private:
    std::unique_ptr<ShareSettingImplPrivate> d;
};
