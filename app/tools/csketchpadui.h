// CSketchpadUI: the widget the whiteboard component builds its view in. It is
// the parent handed to the component when the meeting's whiteboard is
// created, and it keeps every view named "WBContainerView" below it exactly
// its own size (the views are in no layout).
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

#include "shell/ilanguagechangelistener.h"

class IConfDataContainer;

class CSketchpadUI : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit CSketchpadUI(QWidget* parent = nullptr);
    ~CSketchpadUI() override;

    // Attaches the meeting's whiteboard to this widget; nothing without a
    // container. Unless a device client's folder is configured, boards are
    // saved under the per-user data folder's "WB".
    void createWhiteBoard(IConfDataContainer* container);

    void onLanguageChanged() override {}

    // The folder boards are saved in when the configuration names none.
    static QString defaultSaveFolder();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
