// A board's document: its id, name and ordered pages.
#pragma once

#include "wbmodel/ipage.h"
#include "wbmodel/ipenproperty.h"
#include "wbmodel/wbtypes.h"

namespace velmora {

struct IWhiteBoard;

struct IDoc : public IPenProperty {
    virtual void SetWhiteBoard(IWhiteBoard* owner) = 0;
    virtual void SetId(int id) = 0;
    virtual int GetId() = 0;
    virtual int GetPageCount() = 0;
    // Null once the document holds its most pages.
    virtual IPage* AddPage(int width, int height) = 0;
    virtual void RemovePage(int index) = 0;
    virtual int GetPageWidth(int index) = 0;
    virtual int GetPageHeight(int index) = 0;
    virtual IPage* GetPage(int index) = 0;
    virtual bool SaveAsTiff(const WBString& path) = 0;
    virtual void SetPermission(int level) = 0;
    virtual void SetName(const WBString& name) = 0;
    virtual WBString GetName() = 0;
    virtual void SetTool(int type) = 0;
    virtual ~IDoc() = default;
};

}  // namespace velmora
