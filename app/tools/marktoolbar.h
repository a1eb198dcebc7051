// MarkToolBar: the annotation toolbar. This build keeps only what the
// meeting window calls; the tools themselves come with the annotation work.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

class MarkToolBar : public QWidget {
    Q_OBJECT
public:
    explicit MarkToolBar(QWidget* parent = nullptr);

    void setDragBtnEnabled(bool enabled) { m_dragEnabled = enabled; }
    bool dragBtnEnabled() const { return m_dragEnabled; }
    // Target 0 is the whiteboard.
    void showForTarget(int target);
    void hideAll() { hide(); }

public slots:
    void on_penBtn_clicked() { ++m_penResets; }

public:
    int penResets() const { return m_penResets; }

private:
    bool m_dragEnabled = false;
    int m_penResets = 0;
};
