// ColorChooseUI: the annotation toolbar's popup of the twelve colours. A
// choice is written straight into the component of the current target (0
// the whiteboard, 1 screen annotation, else nothing) and announced by its
// index.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

#include "shell/ilanguagechangelistener.h"

class IConfDataContainer;
class QPushButton;

class ColorChooseUI : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit ColorChooseUI(QWidget* parent = nullptr);
    ~ColorChooseUI() override;

    void setDataContainer(IConfDataContainer* container) { m_container = container; }
    void setTarget(int target) { m_target = target; }
    int target() const { return m_target; }
    // Index 1-12; any other is ignored.
    void applyColor(int index);
    QPushButton* colorButton(int index) const;

    void onLanguageChanged() override {}

signals:
    void colorChange_signal(int color);

private:
    IConfDataContainer* container() const;

    QPushButton* m_buttons[12] = {};
    int m_target = 2;
    IConfDataContainer* m_container = nullptr;
};
