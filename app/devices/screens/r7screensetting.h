// R7ScreenSetting: the page of the split-screen dialog: one row per
// non-primary display, each row's switch kept here (so it survives the
// rebuilding of the rows), and the rows' signals turned into calls of the
// meeting controller. Nothing is stored or sent to a server.
//
// Thread: the UI thread.
#pragma once

#include <QMap>
#include <QVector>
#include <QWidget>

#include "devices/screens/isystemsetingpage.h"
#include "shell/ilanguagechangelistener.h"

class QListWidget;
class R7SScreenSelect;
class R7ScreenSettingCell;

class R7ScreenSetting : public QWidget, public ISystemSetingPage, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit R7ScreenSetting(QWidget* parent = nullptr);
    ~R7ScreenSetting() override;

    void initPage() override;
    void pageHook() override {}
    void cancelChanges() override {}
    bool loadPage() override;
    bool applyPage() override;

    bool isScreenEnabled(int index) const;
    void clearScreenEnabled(int index);
    // What a row's switch does (without the controller's new layout).
    void setScreenEnabled(int index, bool on) { m_switches[index] = on; }
    // Rebuilds the rows; the switches and the desktop's display stay.
    void refresh();
    void closeChooser();
    void showDesktopOnDisplay(int index);
    void showVideoOnDisplay(int index, const QVector<long>& userIds);

    int deskScreenIndex() const { return m_deskScreenIndex; }
    R7SScreenSelect* chooser() const { return m_chooser; }
    QListWidget* list() const { return m_list; }
    // The row of a display, or null.
    R7ScreenSettingCell* row(int index) const { return m_rows.value(index, nullptr); }
    QList<int> rowIndices() const { return m_rows.keys(); }

    void onLanguageChanged() override {}

private:
    void chooseVideo(int index);

    int m_deskScreenIndex = -1;
    QListWidget* m_list = nullptr;
    R7SScreenSelect* m_chooser = nullptr;
    QMap<int, R7ScreenSettingCell*> m_rows;
    QMap<int, bool> m_switches;
};
