// VlAudioTestMgr: manager of the in-meeting audio-test window (AudioTestWin.qml,
// context property O_AudioTestMgr).
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class VlAudioTestMgr : public VlQuickWinMgr {
    Q_OBJECT
    // Top-left corner the window is placed at.
    Q_PROPERTY(int nX READ nX WRITE setNX NOTIFY nXChanged)
    Q_PROPERTY(int nY READ nY WRITE setNY NOTIFY nYChanged)
public:
    static VlAudioTestMgr* createInstance();
    static VlAudioTestMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlAudioTestMgr() override;

    void onHidden() override {}
    void createWindow() override;

    int nX() const { return m_nX; }
    int nY() const { return m_nY; }
    void setNX(int x);
    void setNY(int y);

signals:
    void nXChanged(int x);
    void nYChanged(int y);

private:
    explicit VlAudioTestMgr(QObject* parent = nullptr);

    int m_nX = 0;
    int m_nY = 0;
};
