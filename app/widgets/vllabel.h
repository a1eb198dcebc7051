// The program's centred label: an integer style state the style sheet
// selects on ([qssState="n"]) and a clicked signal for a completed left
// click. UI thread.
#pragma once

#include <QLabel>
#include <memory>

class VLLabelPrivate;

class VLLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(int qssState READ qssState WRITE setQssState DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit VLLabel(QWidget* parent = nullptr);
    ~VLLabel() override;

    int qssState() const;
    // Stores the state and applies the style again so that selectors on it
    // take effect at once. With `check`, an unchanged state does nothing.
    // Owners announce a change themselves through qssStateChanged.
    void setQssState(int state, bool check = true);

signals:
    void qssStateChanged(int state);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<VLLabelPrivate> d;
    int m_qssState = -1;
};
