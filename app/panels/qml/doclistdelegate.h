// DocListDelegate: the delegate of the meeting's document list (a
// FilterListView): turns the documents service's addFile into rows (a known
// GUID updates its row), makes and fills the cells, removes a row once its
// cell has deleted the document, and gives the list's two tip texts.
//
// Thread: the UI thread.
#pragma once

#include <memory>

#include "widgets/filterlistdelegate.h"

class DocImpl;
class DocListDelegatePrivate;

class DocListDelegate : public FilterListDelegate {
    Q_OBJECT
public:
    DocListDelegate();
    ~DocListDelegate() override;

    void setDocImpl(DocImpl* docImpl);
    // Connects the service's addFile (queued) to the adding of rows.
    void connectDocImpl();

    QWidget* createItemWidget() override;
    void setItemWidgetByData(VLListViewData* data, QWidget* cell) override;
    void onClick(QWidget* cell, VLListViewData* data, bool selected) override;
    QString emptyTips() override;
    QString filteredTips() override;

private:
    std::unique_ptr<DocListDelegatePrivate> d;
};
