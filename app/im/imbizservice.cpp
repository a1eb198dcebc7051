#include "im/imbizservice.h"

ImBizService* ImBizService::getInstance() {
    static ImBizService instance;
    return &instance;
}
