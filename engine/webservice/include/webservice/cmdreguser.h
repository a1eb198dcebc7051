// CCMDRegUser: the web service's regUser command. Request fields are narrow
// texts; an unset one stays empty and is not sent. The reply's second field
// carries a decimal number.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "webservice/cmdbase.h"

class CCMDRegUser : public CCMDBase {
public:
    int GetType() const override { return WSCMD_REG_USER; }

    std::optional<std::string> venderSign;
    std::optional<std::string> userName;
    std::optional<std::string> email;
    std::optional<std::string> mobile;
    std::optional<std::string> password;
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::optional<std::string> tel;

    // The reply's fields in order, as the service sent them.
    std::vector<std::string> reply;
};
