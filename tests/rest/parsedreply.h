// A reply text read as the actions read it; a text that does not read fails
// the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "rest/httpapijson.h"

inline rapidjson::Document Parse(const std::string& text) {
    rapidjson::Document doc;
    EXPECT_TRUE(ParseReplyJson(text, doc)) << text;
    return doc;
}
