// ImContactsMgr: the contacts models. The contacts issue fills them.
#pragma once

class ImContactsMgr {
public:
    static void clear() {}
};
