// RelayoutHold: holds a video area's layout for the life of a scope (the
// meeting controller's sources that add tiles share it).
#pragma once

#include <QPointer>

#include "video/cmultivideoui.h"

// Adding a tile and the slots of its video state each lay the main area out;
// one pass at the end gives the same picture.
class RelayoutHold {
public:
    explicit RelayoutHold(CMultiVideoUI* area) : m_area(area) {
        if (m_area) m_area->holdRelayout();
    }
    ~RelayoutHold() {
        if (m_area) m_area->releaseRelayout();
    }
    RelayoutHold(const RelayoutHold&) = delete;
    RelayoutHold& operator=(const RelayoutHold&) = delete;

private:
    QPointer<CMultiVideoUI> m_area;  // a slot may end the meeting meanwhile
};
