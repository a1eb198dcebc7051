// LineChooseUI: the annotation toolbar's popup of six line widths and five
// line styles. A choice is written straight into the component of the
// current target (0 the whiteboard, 1 screen annotation, else nothing) and
// moves the tick; the popup stays open.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

#include "shell/ilanguagechangelistener.h"

class IConfDataContainer;
class QLabel;
class QPushButton;

class LineChooseUI : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    static constexpr int kWidths = 6;
    static constexpr int kStyles = 5;

    explicit LineChooseUI(QWidget* parent = nullptr);
    ~LineChooseUI() override;

    // Where the components are read; unset, the application's.
    void setDataContainer(IConfDataContainer* container) { m_container = container; }
    void setTarget(int target) { m_target = target; }
    int target() const { return m_target; }
    // Ticks width 1-6 / style 0-4; any other value ticks none.
    void showWidthMark(int width);
    void showStyleMark(int style);
    void applyWidth(int width);
    void applyStyle(int style);

    // Widths 1-6 and styles 0-4.
    QPushButton* widthButton(int width) const;
    QPushButton* styleButton(int style) const;
    QLabel* widthMark(int width) const;
    QLabel* styleMark(int style) const;

    void onLanguageChanged() override {}

public slots:
    void on_widthBtn_1_clicked() { applyWidth(1); }
    void on_widthBtn_2_clicked() { applyWidth(2); }
    void on_widthBtn_3_clicked() { applyWidth(3); }
    void on_widthBtn_4_clicked() { applyWidth(4); }
    void on_widthBtn_5_clicked() { applyWidth(5); }
    void on_widthBtn_6_clicked() { applyWidth(6); }
    void on_styleBtn_1_clicked() { applyStyle(0); }
    void on_styleBtn_2_clicked() { applyStyle(1); }
    void on_styleBtn_3_clicked() { applyStyle(2); }
    void on_styleBtn_4_clicked() { applyStyle(3); }
    void on_styleBtn_5_clicked() { applyStyle(4); }

private:
    IConfDataContainer* container() const;

    QPushButton* m_widthBtns[kWidths] = {};
    QPushButton* m_styleBtns[kStyles] = {};
    QLabel* m_widthLabels[kWidths] = {};
    QLabel* m_styleLabels[kStyles] = {};
    int m_target = 2;
    IConfDataContainer* m_container = nullptr;
};
