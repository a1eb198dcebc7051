// MicrophoneChooseUI: the microphone and speaker popup above the audio arrow.
// Its rows come with the chooser work; the meeting window opens it, gives it
// its anchor, and takes the meeting title it reports.
//
// Thread: the UI thread.
#pragma once

#include <QPoint>

#include "meeting/floatchildui.h"

class MicrophoneChooseUI : public FloatChildUi {
    Q_OBJECT
public:
    explicit MicrophoneChooseUI(QWidget* parent = nullptr);

    void setAnchorPos(int x, int y) { m_anchor = QPoint(x, y); }
    QPoint anchorPos() const { return m_anchor; }

signals:
    void meetingIdChagned(QString title);

private:
    QPoint m_anchor;
};
