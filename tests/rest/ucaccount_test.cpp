// User-centre sign-in, external-account hand-over, settings queries, plans
// and the analytics record: exact request texts and the readers' edge cases.
#include <gtest/gtest.h>

#include "parsedreply.h"
#include "rest/httpapijson.h"
#include "rest/intercomuserhttpapiaction.h"
#include "rest/planlisthttpapiaction.h"
#include "rest/settinghttpapiactions.h"
#include "rest/useraccounthttpapiactions.h"

namespace {

// These tests check the user-centre request builders and reply readers as plain functions, without
// a server or an event loop. Builders are given filled parameter structs and their output is
// compared character by character, or through IsJsonObject and a second parse where escaping is
// the point. Readers are given parsed reply texts, and both the returned code and the filled
// struct are checked, mostly with values of the wrong type, out of range or missing. The cases are
// independent, as each builds its own parameters and responses.
bool IsJsonObject(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    // Valid JSON such as [1] passes the first test and fails the second.
    return !doc.HasParseError() && doc.IsObject();
}

TEST(UcRequestBody, LoginBodyIsTheKnownText) {
    UserLoginHttpApiParam param;
    param.email = "a";
    param.password = "b";
    EXPECT_EQ(UcUserLoginRequestBody(param), "{\"email\":\"a\", \"password\":\"b\"}");
    // The language member appears only once it is set, and without the space that follows the
    // first comma.
    param.language = "en";
    EXPECT_EQ(UcUserLoginRequestBody(param), "{\"email\":\"a\", \"password\":\"b\",\"language\":\"en\"}");
}

TEST(UcRequestBody, ThirdSyncQuotesTheTypeAndLeavesOutAnEmptyCountry) {
    UserThirdSyncHttpApiParam param;
    param.type = 2;
    param.email = "e@x";
    param.first_name = "F";
    param.last_name = "L";
    param.time_zone_gmt = "085";
    EXPECT_EQ(UcUserThirdSyncRequestBody(param),
              "{\"email\":\"e@x\",\"type\":\"2\",\"first_name\":\"F\",\"last_name\":\"L\",\"time_zone_gmt\":\"085\"}");
    // The country goes between last_name and time_zone_gmt, not at the end, so the order of
    // members is part of the expected text.
    param.country = "NZ";
    EXPECT_EQ(UcUserThirdSyncRequestBody(param),
              "{\"email\":\"e@x\",\"type\":\"2\",\"first_name\":\"F\",\"last_name\":\"L\",\"country\":\"NZ\","
              "\"time_zone_gmt\":\"085\"}");
}

// User text can neither end its string nor add members; other bytes pass as they are.
TEST(UcRequestBody, UserTextIsEscaped) {
    // Unescaped, this value would close the email string after x and add a password member of its
    // own. It ends with a backslash, a line break and a control byte, each of which needs
    // escaping.
    const std::string hostile = "x\",\"password\":\"stolen\\\n\x01";
    UserLoginHttpApiParam login;
    login.email = hostile;
    login.password = "p\"w";
    const std::string loginBody = UcUserLoginRequestBody(login);
    EXPECT_EQ(loginBody,
              "{\"email\":\"x\\\",\\\"password\\\":\\\"stolen\\\\\\u000a\\u0001\", \"password\":\"p\\\"w\"}");
    rapidjson::Document doc;
    doc.Parse(loginBody.c_str());
    ASSERT_TRUE(doc.IsObject());
    // RapidJSON keeps members with the same name side by side, so an added password would make the
    // count three.
    EXPECT_EQ(doc.MemberCount(), 2u);
    EXPECT_EQ(std::string(doc["email"].GetString()), hostile);

    UserThirdSyncHttpApiParam sync;
    // Mixes quotes with a letter outside ASCII; only the validity of the result is checked, not
    // its exact text.
    sync.first_name = "Zoë \"Z\"";
    sync.country = "\\";
    EXPECT_TRUE(IsJsonObject(UcUserThirdSyncRequestBody(sync)));

    IntercomUserHttpApiParam user;
    user.name = "O\"Brien";
    user.company_name = "A\\B";
    // The active time and both plans are filled so that the attributes block is written and the
    // lone quote in meetings_plan really gets into the body.
    user.active_time = 1;
    user.meetings_plan = "\"";
    user.rooms_plan = "r";
    const std::string body = IntercomUserRequestBody(user);
    // This has to hold before the lookups below, because RapidJSON's operator[] needs an object
    // that has the member.
    ASSERT_TRUE(IsJsonObject(body)) << body;
    doc.Parse(body.c_str());
    EXPECT_EQ(std::string(doc["name"].GetString()), "O\"Brien");
    EXPECT_EQ(std::string(doc["companies"][0]["name"].GetString()), "A\\B");
}

TEST(UcRequestBody, AnalyticsBodies) {
    // Each case starts from default parameters and sets only what its fill function names, so the
    // expected text also shows which members are left out when unset.
    const struct {
        const char* name;
        std::function<void(IntercomUserHttpApiParam&)> fill;
        const char* body;
    } cases[] = {
        {"user id alone", [](IntercomUserHttpApiParam& p) { p.user_id = 42; }, "{\"user_id\":\"42\"}"},
        {"attributes need both plans",
         [](IntercomUserHttpApiParam& p) {
             // With rooms_plan missing, the whole attributes block is dropped, including the
             // active time and the industry that were set.
             p.user_id = 1;
             p.active_time = 5;
             p.meetings_plan = "Pro";
             p.company_industry = "Software";
         },
         "{\"user_id\":\"1\"}"},
        {"attributes without company details",
         [](IntercomUserHttpApiParam& p) {
             p.user_id = 1;
             p.active_time = 5;
             p.meetings_plan = "Pro";
             // The second plan is what brings the block in. The unset company details are skipped
             // one by one.
             p.rooms_plan = "R5";
         },
         "{\"user_id\":\"1\",\"custom_attributes\": {\"active_time\":\"5\",\"meetings_plan\":\"Pro\","
         "\"rooms_plan\":\"R5\"}}"},
        {"everything",
         [](IntercomUserHttpApiParam& p) {
             p.user_id = 7;
             p.name = "N";
             p.email = "e@x";
             p.phone = "1";
             // Written in full as quoted text, as are the other numbers in this record.
             p.signed_up_at = 1600000000123;
             p.active_time = 9;
             p.meetings_plan = "M";
             p.rooms_plan = "R";
             p.company_industry = "I";
             p.company_size = "S";
             p.company_website = "W";
             p.company_id = 31;
             p.company_name = "C";
         },
         "{\"user_id\":\"7\",\"name\":\"N\",\"email\":\"e@x\",\"phone\":\"1\",\"signed_up_at\":\"1600000000123\","
         "\"custom_attributes\": {\"active_time\":\"9\",\"meetings_plan\":\"M\",\"rooms_plan\":\"R\","
         "\"company_industry\":\"I\",\"company_size\":\"S\",\"company_website\":\"W\"},"
         "\"companies\": [{\"company_id\" : \"31\",\"name\" : \"C\" }]}"},
        {"no company list without its name",
         [](IntercomUserHttpApiParam& p) {
             p.user_id = 3;
             // An id without a company name writes no companies list, whereas in the escaping test
             // a name without an id does.
             p.company_id = 31;
         },
         "{\"user_id\":\"3\"}"},
        {"a user id beyond int is written negative",
         [](IntercomUserHttpApiParam& p) { p.user_id = static_cast<int>(static_cast<uint32_t>(3000000000u)); },
         "{\"user_id\":\"-1294967296\"}"},
    };
    // In the last case 3000000000 is above the int maximum of 2147483647, so the cast gives
    // 3000000000 - 4294967296 = -1294967296, and the builder writes that as it stands.
    for (const auto& c : cases) {
        IntercomUserHttpApiParam param;
        c.fill(param);
        EXPECT_EQ(IntercomUserRequestBody(param), c.body) << c.name;
    }
}

TEST(UcRequestPath, QueriesCarryDecimalValuesInTheirOrder) {
    SettingPhoneListHttpApiParam phones;
    phones.room_id = 7;
    phones.user_id = 12;
    // user_id comes first in the query although room_id was set first: the order is fixed by the
    // builder.
    EXPECT_EQ(SettingPhoneListPath(phones), "/uc/setting/phone/list?user_id=12&room_id=7");
    SettingCompanyDetailHttpApiParam company;
    // An unset id is sent as 0 instead of being left out.
    EXPECT_EQ(SettingCompanyDetailPath(company), "/uc/setting/company/detail?company_id=0");
    company.company_id = -4;
    EXPECT_EQ(SettingCompanyDetailPath(company), "/uc/setting/company/detail?company_id=-4");
}

TEST(UcReaders, LoginReply) {
    UserLoginHttpApiResponse r;
    std::string message;
    EXPECT_EQ(ReadUcUserLoginReply(Parse(R"({"code":"0","data":{"email":"a@b","organization_id":"42",
        "key_code":123,"time_key":"ab","first_name":true}})"),
                                   r, message),
              0);
    // The readers convert between scalar types: the text "42" becomes the number 42, while the
    // number 123 and the value true become text.
    EXPECT_EQ(r.email, "a@b");
    EXPECT_EQ(r.organization_id, 42);
    EXPECT_EQ(r.key_code, "123");
    EXPECT_EQ(r.time_key, "ab");
    EXPECT_EQ(r.first_name, "true");

    // A non-zero code is passed on and its data ignored. Missing data or a code that is not a
    // number gives -3. Data that is present but not an object still counts as success, with every
    // field left at its default.
    const struct {
        const char* reply;
        int code;
    } failures[] = {
        {R"({"code":"1","message":"no","data":{"email":"x"}})", 1},
        {R"({"code":"0","message":"no data"})", -3},
        {R"({"code":"abc","data":{}})", -3},
        {R"({"code":"0","data":"text"})", 0},
    };
    for (const auto& f : failures) {
        // A new response for each reply, so that an email read by mistake cannot be hidden or
        // caused by another case.
        UserLoginHttpApiResponse empty;
        EXPECT_EQ(ReadUcUserLoginReply(Parse(f.reply), empty, message), f.code) << f.reply;
        EXPECT_TRUE(empty.email.empty()) << f.reply;
    }
}

TEST(UcReaders, FirstLoginIsOneTrueOrTextOneOnly) {
    // 4294967297 is 2^32 + 1, whose low 32 bits are 1, and it is expected to count as a first
    // login. 1.5 is not cut down to 1, and 2 does not count as true.
    const struct {
        const char* value;
        bool first;
    } cases[] = {{"1", true},      {"true", true},       {"\"1\"", true},  {"0", false},
                 {"false", false}, {"2", false},         {"\"x\"", false}, {"1.5", false},
                 {"-1", false},    {"4294967297", true}, {nullptr, false}};
    for (const auto& c : cases) {
        // The null entry stands for a reply without the member, which must read as false.
        const std::string data = c.value ? std::string("{\"is_first_login\":") + c.value + "}" : "{}";
        UserThirdSyncHttpApiResponse r;
        std::string message;
        ASSERT_EQ(ReadUcUserThirdSyncReply(Parse("{\"code\":\"0\",\"data\":" + data + "}"), r, message), 0);
        EXPECT_EQ(r.is_first_login, c.first) << (c.value ? c.value : "missing");
    }
    UserThirdSyncHttpApiResponse failed;
    std::string message;
    EXPECT_EQ(ReadUcUserThirdSyncReply(Parse(R"({"code":"9","data":{"is_first_login":0}})"), failed, message), 9);
    // After a failed reply the flag is true even though the data says 0, so callers have to check
    // the code before they use it.
    EXPECT_TRUE(failed.is_first_login);
}

TEST(UcReaders, ProfileAndUserInfoNumbers) {
    SettingProfileDetailHttpApiResponse p;
    std::string message;
    ASSERT_EQ(ReadSettingProfileDetailReply(Parse(R"({"code":"0","data":{"userId":4294967295,"agent_id":"17",
        "status":true,"pid":-2,"organization_id":1.5,"create_time":1600000000123,"last_login_time":-5}})"),
                                            p, message),
              0);
    // 4294967295 is the largest 32-bit unsigned value and must not come back as -1 or be cut off.
    EXPECT_EQ(p.userId, 4294967295u);
    EXPECT_EQ(p.agent_id, 17);
    // JSON true is accepted for a numeric field and reads as 1.
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.pid, -2);
    EXPECT_EQ(p.organization_id, 0);  // a fraction reads as missing
    EXPECT_EQ(p.create_time, 1600000000123);
    EXPECT_EQ(p.last_login_time, 0);  // a negative time reads as missing

    SettingUserInfoHttpApiResponse u;
    ASSERT_EQ(ReadSettingUserInfoReply(Parse(R"({"code":"0","data":{"signed_up_at":1600000000123,
        "user_id":"1001","company_id":3000000000,"meetings_plan":"Pro"}})"),
                                       u, message),
              0);
    EXPECT_EQ(u.signed_up_at, 1600000000123);
    EXPECT_EQ(u.user_id, 1001u);
    // Above the signed 32-bit maximum, so this holds only if the id is read as unsigned.
    EXPECT_EQ(u.company_id, 3000000000u);
    EXPECT_EQ(u.meetings_plan, "Pro");

    SettingCompanyDetailHttpApiResponse c;
    EXPECT_EQ(ReadSettingCompanyDetailReply(Parse(R"({"code":"5","data":{"company_name":"X"}})"), c, message), 5);
    // The data of a failed reply is not read, even when it is well formed.
    EXPECT_TRUE(c.company_name.empty());
}

TEST(UcReaders, PhoneList) {
    SettingPhoneListHttpApiResponse r;
    std::string message;
    ASSERT_EQ(ReadSettingPhoneListReply(Parse(R"({"code":"0","data":[
        {"country_code":"NZ","country_name":"New Zealand","phone_num_list":["+64 1",2,null,"+64 3"]},
        {"country_code":"DE"},
        {"country_code":"FR","phone_num_list":"+33 1"},
        7,
        {"country_name":"Deutschland","phone_num_list":[]}]})"),
                                        r, message),
              0);
    // Of the five elements only the bare 7 is dropped. Objects with missing fields stay, so the
    // fifth element ends up at index 3.
    ASSERT_EQ(r.countries.size(), 4u);
    // Entries that are not text are skipped one by one: the number 2 and the null go, and the two
    // numbers around them keep their order.
    EXPECT_EQ(r.countries[0].phone_num_list, (std::vector<std::string>{"+64 1", "+64 3"}));
    EXPECT_TRUE(r.countries[1].country_name.empty());
    EXPECT_TRUE(r.countries[1].phone_num_list.empty());
    // A single text in place of the array is not taken as a list of one.
    EXPECT_TRUE(r.countries[2].phone_num_list.empty());
    EXPECT_EQ(r.countries[3].country_name, "Deutschland");

    SettingPhoneListHttpApiResponse object;
    // An object where the array should be is still a success, only with no countries. Callers
    // cannot tell it from an empty list by the code.
    EXPECT_EQ(ReadSettingPhoneListReply(Parse(R"({"code":"0","data":{"country_code":"NZ"}})"), object, message), 0);
    EXPECT_TRUE(object.countries.empty());
}

TEST(UcReaders, PlanList) {
    PlanListHttpApiResponse r;
    ASSERT_EQ(ReadPlanListReply(Parse(R"({"code":"0","data":{"pageNo":1,"pageSize":"20","prevPage":"true",
        "nextPage":1,"dataTotal":3,"pageData":[
        {"plan_id":1,"total_price":"19.99","expiration_date":1798761600000,"room_id":4000000000,
         "service_name":"Meetings"},
        {"plan_id":1,"total_price":20,"service_category_id":0},
        "junk",
        {"total_price":"abc","service_category_id":"x"}]}})"),
                                r),
              0);
    EXPECT_EQ(r.pageNo, 1);
    EXPECT_EQ(r.pageSize, 20);
    EXPECT_EQ(r.dataTotal, 3);
    // The text "true" and the number 1 both read as false here, although the first-login flag
    // accepts 1.
    EXPECT_FALSE(r.prevPage);
    EXPECT_FALSE(r.nextPage);
    // The "junk" text is skipped, so the element with the unreadable price moves up to index 2.
    ASSERT_EQ(r.pageData.size(), 3u);
    EXPECT_DOUBLE_EQ(r.pageData[0].total_price, 19.99);
    // A missing category reads as 1, and so does the unreadable "x" in the last element. An
    // explicit 0 is kept, which is why the default cannot be applied by testing for zero.
    EXPECT_EQ(r.pageData[0].service_category_id, 1);
    EXPECT_EQ(r.pageData[0].expiration_date, 1798761600000);
    EXPECT_EQ(r.pageData[0].room_id, 4000000000u);
    // Two elements share plan_id 1 and both are kept: the reader does not merge duplicates.
    EXPECT_EQ(r.pageData[1].plan_id, 1);
    EXPECT_DOUBLE_EQ(r.pageData[1].total_price, 20.0);
    EXPECT_EQ(r.pageData[1].service_category_id, 0);
    EXPECT_DOUBLE_EQ(r.pageData[2].total_price, 0.0);
    EXPECT_EQ(r.pageData[2].service_category_id, 1);

    // Missing page data and page data of the wrong type both give code 0 and an empty list.
    for (const char* reply : {R"({"code":"0","data":{"pageNo":2}})", R"({"code":"0","data":{"pageData":{}}})"}) {
        PlanListHttpApiResponse none;
        EXPECT_EQ(ReadPlanListReply(Parse(reply), none), 0);
        EXPECT_TRUE(none.pageData.empty()) << reply;
    }
}

}  // namespace
