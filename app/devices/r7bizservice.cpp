#include "devices/r7bizservice.h"

namespace R7 {

R7BizService* R7BizService::getInstance() {
    static R7BizService instance;
    return &instance;
}

}  // namespace R7
