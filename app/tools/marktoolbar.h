// MarkToolBar: the annotation toolbar: pen, highlighter, select, eraser and
// drag tools, the line chooser and the colour chooser. It serves one target
// at a time (0 the whiteboard, 1 screen annotation, 2 none): each choice is
// written straight into that target's component, and showing the toolbar for
// a target reads the component's current tool, colour, width and style back.
// Tool choices are also announced to the whiteboard tabs.
//
// Thread: the UI thread.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "panels/qml/fsuint32.h"
#include "shell/ilanguagechangelistener.h"

class ColorChooseUI;
class IConfDataContainer;
class LineChooseUI;
class QPushButton;
class VLPushButton;
class VlMovable;

class MarkToolBar : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit MarkToolBar(QWidget* parent = nullptr);
    ~MarkToolBar() override;

    // Where the components are read; unset, the application's.
    void setDataContainer(IConfDataContainer* container);

    void showForTarget(int target);
    int target() const { return m_target; }
    void hideAll();
    void setDragBtnEnabled(bool enabled);
    bool dragBtnEnabled() const;
    LineChooseUI* lineChooser() const { return m_lineChooser.get(); }
    ColorChooseUI* colorChooser() const { return m_colorChooser.get(); }

    // The button of a tool code (1, 2, 7, 8, 19), or null.
    QPushButton* toolButton(unsigned tool) const;
    QPushButton* lineBtn() const { return m_lineBtn; }
    VLPushButton* colorBtn() const { return m_colorBtn; }
    // The sheet a tool button gets, normal or selected.
    static QString toolSheet(const QString& button, bool selected);

    void onLanguageChanged() override;

signals:
    void on_markTool_clicked(FS_UINT32 toolType);

public slots:
    void on_dragBtn_clicked();
    void on_penBtn_clicked();
    void on_highlighterBtn_clicked();
    void on_selectBtn_clicked();
    void on_eraserBtn_clicked();
    void on_lineBtn_clicked();
    void on_colorBtn_clicked();
    void on_penColor_Changed(int color);

private:
    IConfDataContainer* container() const;
    void selectTool(unsigned tool);
    void highlightTool(unsigned tool);
    void placePopup(QWidget* popup) const;

    QWidget* m_container = nullptr;
    VlMovable* m_toolWidget = nullptr;
    QPushButton* m_dragBtn = nullptr;
    QPushButton* m_penBtn = nullptr;
    QPushButton* m_highlighterBtn = nullptr;
    QPushButton* m_selectBtn = nullptr;
    QPushButton* m_eraserBtn = nullptr;
    QPushButton* m_lineBtn = nullptr;
    VLPushButton* m_colorBtn = nullptr;
    std::unique_ptr<LineChooseUI> m_lineChooser;
    std::unique_ptr<ColorChooseUI> m_colorChooser;
    int m_target = 2;
    IConfDataContainer* m_dataContainer = nullptr;
};
