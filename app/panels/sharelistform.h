// ShareListForm: the small stay-on-top window that keeps the meeting's video
// in sight while the local participant shares: its title bar chooses the
// title bar alone (min), one large video (one) or a column of videos (more).
// It holds the main video area for the time of the share; the meeting window
// takes it back.
//
// Thread: the UI thread.
#pragma once

#include <QPointer>
#include <QWidget>

#include "shell/ilanguagechangelistener.h"

class CMultiVideoUI;
class QVBoxLayout;
class VLPushButton;
class VlTitleBar;

class ShareListForm : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit ShareListForm(QWidget* parent = nullptr);
    ~ShareListForm() override;

    // Null allowed; takes effect at the next button or showShareList.
    void setVideoUi(CMultiVideoUI* videoUi);
    CMultiVideoUI* videoUi() const;
    // Shows the window in the view last chosen (closes it in a Bramble
    // meeting).
    void showShareList();
    // The video area's layout mode: 3 one, 4 more, else 1.
    int layoutMode() const;
    // 0 min, 1 one, 2 more, 3 not chosen yet.
    int viewMode() const { return m_viewMode; }
    QWidget* videoWidget() const { return m_videoWidget; }
    VLPushButton* minBtn() const;
    VLPushButton* oneBtn() const;
    VLPushButton* moreBtn() const;

    void onLanguageChanged() override {}

public slots:
    void SlotClickBtnMin();
    void SlotClickBtnMore();
    void SlotClickBtnOne();

private:
    // Shows the video area in the given size and layout mode.
    void showVideos(int height, int layout, int view);
    void updateBtnStates(int view);

    QPointer<CMultiVideoUI> m_videoUi;
    QWidget* m_container = nullptr;
    QVBoxLayout* m_containerLayout = nullptr;
    QWidget* m_videoWidget = nullptr;
    VlTitleBar* m_titleWidget = nullptr;
    int m_viewMode = 3;
};
