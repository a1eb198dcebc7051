// The widget of one board ("WBContainerView"): a scroll area showing the
// current page view, zoom, scroll reports (at most one per 800 ms) and
// cursors, on top of CVLAbsContainerView.
//
// Thread: the GUI thread.
#pragma once

#include <QWidget>

#include "vlabscontainerview.h"

class QScrollArea;
class VLDelayTimer;

class CQtWBContainerView : public QWidget, public velmora::CVLAbsContainerView {
    Q_OBJECT
public:
    static constexpr int kScrollReportMs = 800;

    CQtWBContainerView();
    ~CQtWBContainerView() override;

    void Attach(velmora::IWhiteBoard* owner, QWidget* parent, int width, int height) override;
    void SetZoom(int zoom) override;
    void ScrollToRate(int xRate, int yRate) override;
    void Resize(int width, int height) override;
    void SetHScrollPos(int pos) override;
    void SetVScrollPos(int pos) override;
    int GetHScrollPos() override;
    int GetVScrollPos() override;
    int GetHScrollMax() override;
    int GetVScrollMax() override;
    void SetVisible(bool visible) override { QWidget::setVisible(visible); }
    void SetPermission(int level) override;
    void SetTool(int type) override;
    velmora::IView* AddPage(int width, int height) override;
    void SetCurView(int index) override;

    void UpdateCurViewCursor(int toolType);
    QScrollArea* GetScrollArea() const { return m_scrollArea; }

public slots:
    void slot_OnScrollValueChanged(int nValue);
    void slot_PostScrollEvent();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Milliseconds since the epoch, or the manual clock's time in tests.
    static qint64 Now();
    void ShowCurrentView();

    QScrollArea* m_scrollArea = nullptr;
    qint64 m_lastScrollReport = 0;
    VLDelayTimer* m_scrollTimer = nullptr;
};
