// The control-style table: the compiled-in table, style switches and what
// each of them announces.
#include "shell/qmlcontrolsstyle.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "qml/qmlresources.h"

namespace {

// Creates and destroys the singleton around each test, so a style switched in one test cannot leak
// into the next.
class QmlControlsStyleTest : public ::testing::Test {
protected:
    // Runs once, before the first createInstance, so the compiled-in resources can already be
    // found.
    static void SetUpTestSuite() { initQmlResources(); }
    void SetUp() override { m_style = qmlControlsStyle::createInstance(); }
    void TearDown() override { qmlControlsStyle::destroyInstance(); }

    // An unknown group gives an empty map instead of failing, so a mistyped name shows up as a
    // size of 0 or as empty values in the comparison.
    QVariantMap group(const QString& name) const { return m_style->styles().value(name).toMap(); }

    qmlControlsStyle* m_style = nullptr;
};

// A missing key would read as "", 0 or false, and no expected value here is one of those, so each
// check also proves that the key exists. Colours are compared as text, so the letter case counts:
// "#E1E1E1" is not "#e1e1e1".
TEST_F(QmlControlsStyleTest, ProgramTableStartsOnStyle1) {
    EXPECT_EQ(m_style->defaultStyle(), "style1");
    const QVariantMap global = group("VlGlobalStyle");
    EXPECT_EQ(global.value("textColor").toString(), "Black");
    EXPECT_EQ(global.value("fontFamily").toString(), "Arial");
    EXPECT_EQ(global.value("fontSize").toInt(), 14);
    EXPECT_EQ(global.value("gBkColor").toString(), "#ffffff");
    const QVariantMap confirm = group("VlConfirmButtonStyle");
    EXPECT_EQ(confirm.value("bkNormalColor").toString(), "#00aeff");
    EXPECT_EQ(confirm.value("bkHoverColor").toString(), "#66ceff");
    EXPECT_EQ(confirm.value("bkPressedColor").toString(), "#008bcc");
    const QVariantMap normal = group("VlNormalButtonStyle");
    EXPECT_EQ(normal.value("bkRadius").toInt(), 6);
    EXPECT_EQ(normal.value("fontSize").toInt(), 12);
    EXPECT_EQ(normal.value("disableColor").toString(), "#E1E1E1");
    const QVariantMap title = group("VlWindowTitleStyle");
    EXPECT_EQ(title.value("bkColor").toString(), "#00aeff");
    EXPECT_EQ(title.value("titleHeight").toInt(), 40);
    EXPECT_EQ(title.value("fontSize").toInt(), 16);
    EXPECT_EQ(group("VlMainWindowTitleStyle").value("bkColor").toString(), "#ffffff");
    EXPECT_EQ(group("VlComboBoxStyle").value("maxPopupHeight").toInt(), 300);
    EXPECT_DOUBLE_EQ(group("VlComboBoxStyle").value("itemSelectOpacity").toDouble(), 0.7);
    EXPECT_EQ(group("VlMenuStyleEx").value("maxPopupHeight").toInt(), 600);
    EXPECT_EQ(group("VlMenuStyleEx").value("pressedBkColor").toString(), "#3daee9");
    EXPECT_EQ(group("VlCalendarStyle").value("gridVisible").toBool(), true);
}

// Every member the style components read is in the table, and every image
// a title bar points to is compiled in.
TEST_F(QmlControlsStyleTest, Style1HasEveryGroupAndMember) {
    const QMap<QString, QStringList> members = {
        {"VlGlobalStyle", {"textColor", "fontFamily", "fontSize", "gBkColor"}},
        {"VlConfirmButtonStyle", {"bkNormalColor", "bkHoverColor", "bkPressedColor", "textColor", "textHoverColor"}},
        {"VlMainWindowTitleStyleMac", {"bkColor", "bkEndColor", "iconUrl"}},
        {"VlLabelStyle", {"bkColor", "bkEndColor", "verAlignment", "horAlignment", "fontSize", "textColor"}},
    };
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        // contains() tells a missing member from one that is present with an empty value, which
        // value() alone would not.
        for (const QString& m : it.value()) EXPECT_TRUE(group(it.key()).contains(m)) << qPrintable(it.key() + "." + m);
    }
    // The exact size also fails when a member is added, so a change to the table has to be
    // repeated here.
    EXPECT_EQ(group("VlNormalButtonStyle").size(), 21);
    // Map keys come out sorted, so this compares the two sets of names whatever their order in the
    // table. The values may differ.
    EXPECT_EQ(group("VlLabelStyleEx").keys(), group("VlNormalButtonStyle").keys());
    EXPECT_EQ(group("VlRadioButtonStyle").size(), 19);
    EXPECT_EQ(group("VlCalendarStyle").size(), 19);
    for (const QString& g : {QStringLiteral("VlWindowTitleStyle"), QStringLiteral("VlWindowTitleStyleMac"),
                             QStringLiteral("VlMainWindowTitleStyle")}) {
        const QVariantMap values = group(g);
        for (auto v = values.cbegin(); v != values.cend(); ++v) {
            if (!v.key().endsWith("Url")) continue;
            const QString url = v.value().toString();
            // Fatal because the next line cuts the text on the assumption that it begins with
            // "qrc:".
            ASSERT_TRUE(url.startsWith("qrc:")) << qPrintable(g + "." + v.key());
            // QFile does not take qrc URLs. Dropping three characters keeps the colon, so
            // "qrc:/a/b.png" becomes ":/a/b.png", the resource path it does understand.
            EXPECT_TRUE(QFile::exists(url.mid(3))) << qPrintable(url);
        }
    }
    EXPECT_EQ(group("VlWindowTitleStyle").size(), 7 + 12);
    EXPECT_EQ(group("VlMainWindowTitleStyle").size(), 3 + 6);
}

TEST_F(QmlControlsStyleTest, StyleTypeListIsSortedAndHoldsDefault) {
    // "default" is a key of the table like the style names and so is listed with them, although it
    // cannot be switched to, as the next test shows.
    EXPECT_EQ(m_style->getStyleTypeList(), QStringList({"default", "style1", "style2"}));
}

// Covers three ways to miss: "default" exists but holds a style's name and not a map, "style9"
// does not exist, and the last name is null. The spy is not cleared between them, so its count
// must stay 0 throughout.
TEST_F(QmlControlsStyleTest, UnknownOrNonMapStyleChangesNothing) {
    const QVariantMap before = m_style->styles();
    QSignalSpy spy(m_style, &qmlControlsStyle::stylesChanged);
    for (const QString& name : {QStringLiteral("default"), QStringLiteral("style9"), QString()}) {
        m_style->changeStyle(name);
        EXPECT_EQ(spy.count(), 0) << qPrintable(name);
        EXPECT_EQ(m_style->styles(), before) << qPrintable(name);
    }
}

// A switch replaces and does not merge: groups that only style1 has are gone afterwards, so a
// reader of VlGlobalStyle finds an empty map under style2, which has GlobalStyle instead.
TEST_F(QmlControlsStyleTest, Style2ReplacesTheWholeMap) {
    QSignalSpy spy(m_style, &qmlControlsStyle::stylesChanged);
    m_style->changeStyle("style2");
    // Fatal because spy.at(0) below needs a recorded signal.
    ASSERT_EQ(spy.count(), 1);
    const QVariantMap current = m_style->styles();
    EXPECT_EQ(spy.at(0).at(0).toMap(), current);
    for (const QString& gone : {QStringLiteral("VlGlobalStyle"), QStringLiteral("VlWindowTitleStyle"),
                                QStringLiteral("VlWindowTitleStyleMac"), QStringLiteral("VlMainWindowTitleStyle"),
                                QStringLiteral("VlMenuStyleEx"), QStringLiteral("VlRadioButtonStyle")}) {
        EXPECT_FALSE(current.contains(gone)) << qPrintable(gone);
    }
    const QStringList style2Groups = {
        "GlobalStyle",         "VlIconButtonStyle", "VlNormalButtonStyle", "VlTextFieldStyle", "VlTextAreaStyle",
        "VlScrollViewStyleEx", "VlMenuStyle",       "VlComboBoxStyle",     "VlCheckBoxStyle",  "VlProgressBarStyle",
        "VlSliderStyle",       "VlCalendarStyle",   "VlLabelStyle"};
    QStringList sorted = style2Groups;
    sorted.sort();
    // keys() is in ascending order, hence the sorted copy. Comparing the whole list of 13 also
    // catches a group that was not expected.
    EXPECT_EQ(current.keys(), sorted);
}

TEST_F(QmlControlsStyleTest, ResetRestoresDefaultWithOneSignal) {
    const QVariantMap style1 = m_style->styles();
    m_style->changeStyle("style2");
    // Attached after the switch to style2, so the one signal counted belongs to resetStyle.
    QSignalSpy spy(m_style, &qmlControlsStyle::stylesChanged);
    m_style->resetStyle();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(m_style->styles(), style1);
}

TEST_F(QmlControlsStyleTest, WritingTheSameMapStillAnnounces) {
    QSignalSpy spy(m_style, &qmlControlsStyle::stylesChanged);
    // setProperty returns true only for a declared, writable property that accepts the type. A
    // misspelt name would create a dynamic property and return false.
    ASSERT_TRUE(m_style->setProperty("styles", m_style->styles()));
    m_style->setStyles(m_style->styles());
    // One signal from the property write and one from the direct call: the setter does not compare
    // the new map with the old.
    EXPECT_EQ(spy.count(), 2);
}

// A bad table leaves what was loaded; the program's table stays in use.
TEST_F(QmlControlsStyleTest, BadTablesAreRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three different failures: a file that cannot be opened, JSON that breaks off, and valid JSON
    // whose top level is an array instead of an object.
    const struct {
        const char* name;
        QByteArray body;  // empty: the file is not written
    } cases[] = {
        {"missing.txt", {}},
        {"malformed.txt", "{\"default\": \"s\", \"s\": {"},
        {"array.txt", "[{\"default\": \"s\"}]"},
    };
    const QVariantMap before = m_style->styles();
    QSignalSpy spy(m_style, &qmlControlsStyle::stylesChanged);
    EXPECT_FALSE(m_style->loadTable(QString()));
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        // The inner scope matters: f is flushed and closed when it ends, so loadTable reads a
        // complete file.
        if (!c.body.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.body);
        }
        EXPECT_FALSE(m_style->loadTable(path)) << c.name;
    }
    // Checked once after the four refusals, since one signal or changed value from any of them
    // would still show here.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(m_style->styles(), before);
    EXPECT_EQ(m_style->defaultStyle(), "style1");
}

// Stands outside the fixture because it needs to control when the instance exists. A second create
// returns the existing object, and one destroy is then enough to remove it, so creations are not
// counted.
TEST(QmlControlsStyleSingleton, DestroyTwiceIsHarmless) {
    qmlControlsStyle::destroyInstance();
    EXPECT_EQ(qmlControlsStyle::getInstance(), nullptr);
    qmlControlsStyle* a = qmlControlsStyle::createInstance();
    EXPECT_EQ(qmlControlsStyle::createInstance(), a);
    qmlControlsStyle::destroyInstance();
    qmlControlsStyle::destroyInstance();
    EXPECT_EQ(qmlControlsStyle::getInstance(), nullptr);
}

}  // namespace
