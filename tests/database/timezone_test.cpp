/*
 * These tests check how the machine's time zone id becomes one of the store's zone codes and IANA
 * ids, and which row wins when the zone tables hold duplicates. Each case starts with the store
 * open and the zone data reloaded from it, then sets the machine's zone through
 * setSystemTimeZoneIdProvider and reads the answer back through the lookup functions. The provider
 * and the loaded tables are shared by the whole process, so a case that swaps the store file must
 * reopen it and reload the data, in that order.
 */
#include <QTemporaryDir>
#include <QTimeZone>

#include "database/timezonetables.h"
#include "storefixture.h"

namespace {

class TimeZoneTest : public StoreTest {
protected:
    void SetUp() override {
        // The base set-up closes the store and deletes its folder, so open() can only come after
        // it.
        StoreTest::SetUp();
        ASSERT_TRUE(CVelmoraDb::getInstance()->open());
        TimeZoneData::getInstance();
        // The instance outlives a case, and the base TearDown reloads it with the store closed.
        // Reloading after open() makes it hold this case's rows.
        TimeZoneData::reloadIfLoaded();
    }
    void TearDown() override {
        // The providers set by the cases capture loop variables by reference, so the last one must
        // be gone before anything asks for the zone again.
        setSystemTimeZoneIdProvider(nullptr);
        StoreTest::TearDown();
    }
};

// One machine zone with the two answers expected for it. An empty iana means that no id is found,
// while code still gives the default 085.
struct ZoneCase {
    const char* system;
    const char* code;
    const char* iana;
};

}  // namespace

TEST_F(TimeZoneTest, TheMachinesZoneMapsThroughItsWindowsKeyName) {
    const ZoneCase cases[] = {
        {"Europe/London", "085", "Europe/London"},
        {"Europe/Dublin", "085", "Europe/London"},  // same Windows zone
        {"America/New_York", "035", "America/New_York"},
        {"Asia/Shanghai", "210", "Asia/Shanghai"},
        {"Asia/Tokyo", "235", "Asia/Tokyo"},
        {"Australia/Sydney", "255", "Australia/Sydney"},
        {"Pacific/Tongatapu", "300", "Pacific/Tongatapu"},
        // No row of its own: the first zone that keeps the same time all year.
        {"Etc/UTC", "090", "Atlantic/Reykjavik"},
        {"UTC", "090", "Atlantic/Reykjavik"},
        {"Mars/Olympus_Mons", "085", ""},  // unknown to Qt
        {"", "085", ""},
    };
    for (const ZoneCase& c : cases) {
        // The lambda refers to the current case and is valid only within this pass; the next pass
        // replaces it.
        setSystemTimeZoneIdProvider([&] { return QByteArray(c.system); });
        EXPECT_EQ(QString(c.code), currentTimeZoneCode()) << c.system;
        EXPECT_EQ(QString(c.iana), currentIanaTimeZoneId()) << c.system;
    }
}

// The machine's zone is the one the tables give for it, so that meeting
// times read as on a machine of the service's own zones.
TEST_F(TimeZoneTest, TheSystemZoneIsTheTablesZoneOfTheMachine) {
    // An unknown machine zone gives the default Europe/London here, whereas
    // currentIanaTimeZoneId() gives an empty id for the same input.
    const struct {
        const char* system;
        const char* zone;
    } cases[] = {
        {"Europe/Dublin", "Europe/London"},
        {"Asia/Tokyo", "Asia/Tokyo"},
        {"Etc/UTC", "Atlantic/Reykjavik"},
        {"Mars/Olympus_Mons", "Europe/London"},
    };
    for (const auto& c : cases) {
        setSystemTimeZoneIdProvider([&] { return QByteArray(c.system); });
        EXPECT_EQ(QByteArray(c.zone), GuiCommon::systemTimeZone().id()) << c.system;
    }
}

TEST_F(TimeZoneTest, CodesAndIanaIdsMapBothWays) {
    EXPECT_EQ(QStringLiteral("Europe/London"), ianaIdForTimeZone("085"));
    EXPECT_EQ(QStringLiteral("America/New_York"), ianaIdForTimeZone("035"));
    // Unlike the machine's zone, an unknown code has no fallback: the result is empty. SQL text is
    // just another unknown code.
    EXPECT_EQ(QString(), ianaIdForTimeZone("999"));
    EXPECT_EQ(QString(), ianaIdForTimeZone("'; DROP TABLE t_time_zone; --"));
    EXPECT_EQ(QStringLiteral("085"), timeZoneCodeForIanaId("Europe/London"));
    EXPECT_EQ(QString(), timeZoneCodeForIanaId("Nowhere/Atall"));
    EXPECT_EQ(QStringLiteral("Europe/London"), defaultIanaTimeZoneId());
    EXPECT_EQ(QStringLiteral("085"), defaultTimeZoneCode());
    // Every row's IANA id is Qt's default zone of its Windows key name.
    for (const TimeZoneInfo& z : TimeZoneData::getInstance()->allTimeZones())
        EXPECT_EQ(QTimeZone::windowsIdToDefaultIanaId(z.time_zone_name.toUtf8()), z.iana_id.toUtf8())
            << z.time_zone_code.toStdString();
    // The loop above would pass on an empty list; this lower bound makes sure that it compared
    // real rows.
    EXPECT_GE(TimeZoneData::getInstance()->allTimeZones().size(), 70);
}

TEST_F(TimeZoneTest, AvailableIdsAreQtsZoneList) {
    fillAvailableTimeZoneIds();
    EXPECT_TRUE(isAvailableTimeZoneId("Europe/London"));
    EXPECT_TRUE(isAvailableTimeZoneId("Asia/Tokyo"));
    EXPECT_FALSE(isAvailableTimeZoneId("Mars/Olympus_Mons"));
    EXPECT_FALSE(isAvailableTimeZoneId(QString()));
}

TEST_F(TimeZoneTest, DuplicateRowsFollowTheirRules) {
    // byIanaId and byCode keep the later row; byWindowsName the earlier one.
    QTemporaryDir dir;
    const QString shipped = dir.filePath("velmora.db");
    // A copy already exists from SetUp, so this file has to count as newer for its rows to replace
    // the copied ones, hence its high user_version.
    makeDb(shipped,
           {"CREATE TABLE t_time_zone(time_zone_code TEXT, time_zone_name TEXT, time_zone_desc TEXT, time_zone_gmt "
            "TEXT, iana_id TEXT, lan_id TEXT)",
            "CREATE TABLE t_win_time_zone(time_zone_code TEXT, time_zone_name TEXT, iana_id TEXT)",
            "CREATE TABLE emotion(id INTEGER PRIMARY KEY, groupname TEXT, sort INTEGER, qrc_path TEXT, tooltip TEXT)",
            "CREATE TABLE upgrade(promptUpgrade BOOL NOT NULL, LastVersion TEXT, LastNoPromptVersion TEXT)",
            "INSERT INTO t_time_zone VALUES('001','a','first','','Zone/Same','0'), ('002','b','second','',"
            "'Zone/Same','0'), ('002','c','third','','Zone/Other','0')",
            "INSERT INTO t_win_time_zone VALUES('010','GMT Standard Time','Europe/London'), "
            "('020','GMT Standard Time','Europe/Dublin')",
            "PRAGMA user_version = 50"});
    // An open store keeps its connection, so the new path takes effect only after a close.
    CVelmoraDb::getInstance()->close();
    CVelmoraDb::setShippedPath(shipped);
    ASSERT_TRUE(CVelmoraDb::getInstance()->open());
    TimeZoneData::reloadIfLoaded();
    TimeZoneData* d = TimeZoneData::getInstance();
    EXPECT_EQ(3, d->allTimeZones().size());
    // Zone/Same is on the rows "first" and "second", so the later "second" stays. Code 002 is on
    // "second" and "third", so "third" stays.
    EXPECT_EQ(QStringLiteral("second"), d->byIanaId().value("Zone/Same").time_zone_desc);
    EXPECT_EQ(QStringLiteral("third"), d->byCode().value("002").time_zone_desc);
    setSystemTimeZoneIdProvider([] { return QByteArray("Europe/London"); });
    // Europe/London leads to GMT Standard Time, which both 010 and 020 carry; the earlier row
    // gives 010.
    EXPECT_EQ(QStringLiteral("010"), currentTimeZoneCode());
}
