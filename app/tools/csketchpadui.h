// CSketchpadUI: the widget the whiteboard draws in. Creating the whiteboard
// asks the meeting container to build it inside this widget.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

class IConfDataContainer;

class CSketchpadUI : public QWidget {
    Q_OBJECT
public:
    explicit CSketchpadUI(QWidget* parent = nullptr);

    // Nothing without a container.
    void createWhiteBoard(IConfDataContainer* container);
};
