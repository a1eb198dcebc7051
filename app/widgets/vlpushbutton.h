// The push button of the widget windows. Beside the usual state it carries an
// integer style state the style sheet selects on
// (VLPushButton#minBtn[qssState="1"]), so one button shows different images
// without changing its object name. UI thread.
#pragma once

#include <QPushButton>

class VLPushButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int qssState READ qssState WRITE setQssState DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit VLPushButton(QWidget* parent = nullptr);

    int qssState() const;
    // Stores the state and applies the style again. With `skipUnchanged`, an
    // unchanged state does nothing. Never emits qssStateChanged: owners that
    // announce a change emit it themselves.
    void setQssState(int state, bool skipUnchanged = true);

signals:
    void qssStateChanged(int state);

private:
    int m_qssState = -1;
};
