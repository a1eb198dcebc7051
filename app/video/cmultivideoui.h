// CMultiVideoUI: the video area of one screen. This build keeps only what the
// meeting window calls of it, without tiles; the full area replaces it.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

class CMultiVideoUI : public QWidget {
    Q_OBJECT
public:
    explicit CMultiVideoUI(QWidget* parent = nullptr);

    int tileCount() const { return m_tileCount; }
    void setTileCount(int count) { m_tileCount = count; }
    int layoutMode() const { return m_layoutMode; }
    void setLayoutMode(int mode) { m_layoutMode = mode; }
    void relayout() { ++m_relayouts; }
    void refreshLayout() { ++m_relayouts; }
    int relayoutCount() const { return m_relayouts; }

private:
    int m_tileCount = 0;
    int m_layoutMode = 1;
    int m_relayouts = 0;
};
