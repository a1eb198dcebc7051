// RecordMenu: a recording menu with pause/continue and stop; after a stop it
// shows, for 2000 ms, a tip saying the recording was saved with a link that
// opens the recording's folder.
//
// Thread: the UI thread.
#pragma once

#include <memory>

#include "shell/ilanguagechangelistener.h"
#include "tools/meetingmenu.h"

class IConfDataContainer;
class QAction;
class QLabel;
class RecordMenuPrivate;

class RecordMenu : public MeetingMenu, public ILanguageChangeListener {
    Q_OBJECT
public:
    static constexpr int kTipMs = 2000;

    explicit RecordMenu(QWidget* parent = nullptr);
    RecordMenu(const QString& title, QWidget* parent = nullptr);
    ~RecordMenu() override;

    // Where the recorder is read; unset, the application's container.
    void setDataContainer(IConfDataContainer* container);
    void onLanguageChanged() override;

    QAction* pauseAction() const;
    QAction* stopAction() const;
    QLabel* tipLabel() const;

signals:
    void sig_endRecord();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void init();
    void updateActions();
    std::unique_ptr<RecordMenuPrivate> d;
};
