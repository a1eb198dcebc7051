// The shared demo configuration and the checks on what a file may hold.
#include <gtest/gtest.h>

#include <string>

#include "conferencepeerconfig.h"
#include "velmora_test_paths.h"

namespace {

using conferencepeer::ConferencePeerConfig;

// Pins down how a configuration is read, from the demo file on disk and from JSON text held in the
// tests. Load and Parse both report through a bool and an error string, so the accepting tests
// print that string when they fail. Accepted input is then checked field by field and through the
// lookup functions, while refused input is checked by the message it produces. The demo room's
// number, the account name and the app ids are written out here, so a change to them in the demo
// file has to be made here too.
TEST(ConferencePeerConfig, TheDemoFileHoldsADemoRoomAndAccounts) {
    ConferencePeerConfig config;
    std::string error;
    ASSERT_TRUE(config.Load(testpaths::DemoConfig(), &error)) << error;
    ASSERT_NE(nullptr, config.FindAccount("alice"));
    const conferencepeer::Room* room = config.FindRoomByNumber(88000001);
    ASSERT_NE(nullptr, room);
    EXPECT_TRUE(room->password.empty());
    // Compares addresses, not contents: looking up by number and by id must lead to the same Room
    // object.
    EXPECT_EQ(room, config.FindRoomById(room->id));
    EXPECT_EQ(20, config.frontAppId);
    EXPECT_EQ(11, config.roomAppId);
    // Each demo room starts with its whiteboard's root folder as its file list.
    ASSERT_EQ(config.rooms.size(), config.files.lists.size());
    // Equal counts alone would also pass with a list for an unknown room, so each roomId is looked
    // up as well.
    for (const auto& list : config.files.lists) {
        EXPECT_NE(nullptr, config.FindRoomById(list.roomId));
        // Has to stop the test on failure, because the next line indexes entries[0], which is
        // undefined on an empty list.
        ASSERT_EQ(1u, list.entries.size());
        EXPECT_EQ(4, list.entries[0].type);
    }
    EXPECT_EQ(32, config.files.serverAppId);
}

TEST(ConferencePeerConfig, ReadsTheFieldsItKnowsAndIgnoresOthers) {
    ConferencePeerConfig config;
    std::string error;
    // The unknown parts are "rest" at the top level and "extra" inside an account; neither may
    // make Parse fail. The host "n" has to match the account listed above it, since a host without
    // an account is refused.
    ASSERT_TRUE(config.Parse(R"({"rest": {"x": 1},
        "accounts": [{"id": 7, "name": "n", "password": "p", "extra": true}],
        "rooms": [{"id": 9, "number": 99, "name": "R", "verifyMode": 2, "maxUsers": 3, "hosts": ["n"],
                    "groups": ["A", "B"]}],
        "conference": {"nodeId": "a", "frontAppId": 30, "roomAppId": 31, "securityType": 2}})",
                             &error))
        << error;
    // at(0) throws if the list came out empty, which fails the test instead of reading past the
    // end.
    EXPECT_EQ("n", config.accounts.at(0).displayName);  // the name when none is given
    EXPECT_EQ(2, config.rooms.at(0).verifyMode);
    EXPECT_EQ(3, config.rooms.at(0).maxUsers);
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), config.rooms.at(0).groups);
    EXPECT_EQ("a", config.nodeId);
    EXPECT_EQ(30, config.frontAppId);
    EXPECT_EQ(31, config.roomAppId);
    EXPECT_EQ(2, config.securityType);
}

TEST(ConferencePeerConfig, RefusesWhatItCannotUse) {
    // Keep each row valid up to its one fault, or another message may come first: the row with
    // host "x" still gives id, number and name.
    struct Case {
        const char* json;
        // Only the beginning of the expected message; whatever follows it is not compared.
        const char* error;
    } cases[] = {
        {"", "not JSON"},
        {"[]", "the top level is not an object"},
        {R"({"accounts": {}})", "\"accounts\" is not a list"},
        {R"({"accounts": [{"name": "a"}]})", "missing \"id\""},
        {R"({"accounts": [{"id": 100000, "name": "a"}]})", "\"id\" is out of range"},
        {R"({"accounts": [{"id": 1.5, "name": "a"}]})", "\"id\" is not an integer"},
        // Far beyond any integer type: refused before it is converted.
        {R"({"accounts":[{"id":1e300,"name":"a"}]})", "\"id\" is out of range"},
        {R"({"accounts":[{"id":-1e300,"name":"a"}]})", "\"id\" is out of range"},
        {R"({"rooms": [{"id": 1, "number": 9.3e18, "name": "r"}]})", "\"number\" is out of range"},
        {R"({"accounts": [{"id": 1, "name": ""}]})", "an account has an empty name"},
        {R"({"accounts": [{"id": 1, "name": "a"}, {"id": 2, "name": "a"}]})", "account \"a\" is listed twice"},
        {R"({"accounts": [{"id": 1, "name": "a"}, {"id": 1, "name": "b"}]})", "account id 1 is listed twice"},
        {R"({"rooms": [{"id": 1, "number": 2}]})", "missing \"name\""},
        {R"({"rooms": [{"id": 1, "number": 2, "name": "r", "maxUsers": 0}]})", "\"maxUsers\" is out of range"},
        {R"({"rooms": [{"id": 1, "number": 2, "name": "r", "hosts": ["x"]}]})", "host \"x\" is no account"},
        {R"({"rooms": [{"id": 1, "number": 2, "name": "r"}, {"id": 3, "number": 2, "name": "s"}]})",
         "room number 2 is listed twice"},
        {R"({"conference": {"securityType": 3}})", "\"securityType\" is out of range"},
        {R"({"conference": {"nodeId": 5}})", "\"nodeId\" is not a string"},
        {R"({"rooms": [{"id": 1, "number": 2, "name": "r", "groups": "A"}]})", "\"groups\" is not a list"},
        {R"({"rooms": [{"id": 1, "number": 2, "name": "r", "groups": [""]}]})",
         "a breakout room's theme is not a text of 1 to 255 bytes"},
        {R"({"rooms": [{"id": 1, "number": 2, "name": "r", "groups": [3]}]})",
         "a breakout room's theme is not a text of 1 to 255 bytes"},
        {R"({"files": {"lists": {}}})", "\"lists\" is not a list"},
        {R"({"files": {"lists": [{"entries": []}]}})", "missing \"roomId\""},
        {R"({"files": {"lists": [{"roomId": 1, "entries": [{"name": "x"}]}]}})", "missing \"guid\""},
        {R"({"files": {"lists": [{"roomId": 1, "entries": [{"guid": "{12}"}]}]}})", "\"guid\" is not a GUID"},
        {R"({"files": {"lists": [{"roomId": 1, "entries": [{"guid": "{5A1E0001-0000-4000-8000-000000005001}",
            "type": 70000}]}]}})",
         "\"type\" is out of range"},
        {R"({"files": {"serverAppId": 0}})", "\"serverAppId\" is out of range"},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so accounts or rooms left from one row cannot count as
        // duplicates in the next.
        ConferencePeerConfig config;
        std::string error;
        EXPECT_FALSE(config.Parse(c.json, &error)) << c.json;
        // find gives 0 only when the message starts with the expected text; a match further in
        // gives a larger position and fails.
        EXPECT_EQ(0u, error.find(c.error)) << c.json << " gave " << error;
    }
    ConferencePeerConfig config;
    std::string error;
    const std::string longName(256, 'x');
    // The name is spliced between two raw strings, the first ending with its opening quote and the
    // second starting with its closing one.
    EXPECT_FALSE(config.Parse(R"({"accounts": [{"id": 1, "name": ")" + longName + R"("}]})", &error));
    // Compares the whole message, unlike the table's check of its beginning.
    EXPECT_EQ("\"name\" is too long", error);
}

}  // namespace
