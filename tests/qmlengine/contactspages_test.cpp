// The contacts pages offscreen: the tabs with their counts, the lists' empty
// texts, the row menu's items by the row's state, the add page's input
// (white space removed as typed, the add button only with text) and its
// window frame's back mode.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

#include "app_texts/shelltestenv.h"
#include "contacts/chatsdatamgr.h"
#include "contacts/chatsimpl.h"
#include "contacts/chatslistmodel.h"
#include "contacts/chatslistmodeldata.h"
#include "contacts/imcontactsimpl.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "contacts/vlcontactsdetailwinmgr.h"
#include "im/vlmeetingstatus.h"
#include "qmlfixture.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "support/eventwait.h"
#include "support/shippedlanguages.h"

namespace {

// The expected wording is asked from the same language manager under the same key, so the checks
// follow whichever language is set. The text goes through fromUtf8 because the literals hold
// Chinese characters, which a Latin-1 reading would garble.
QString lan(const char* key, const char* text) {
    return CVLLanguageManager::getInstance()->text(QLatin1String(key), QString::fromUtf8(text));
}

// The contacts, the meeting state and the detail window's data live in singletons and not in this
// fixture, so what one test sets there can still be seen by the next; tests that change the
// meeting state, the language or the edit mode set them again at their end.
class ContactsPagesTest : public QmlSingletonsTest {
protected:
    void fill(const QList<std::tuple<quint64, const char*, int, bool>>& rows) {
        ImContactsMgr* mgr = ImContactsMgr::getInstance();
        // The signal before the change goes out while the old rows are still there, and its
        // partner only when the new ones are complete. A view that wants to keep its place over a
        // reload has this one moment to note it; TopRowIsKeptOverAReload depends on that order.
        emit mgr->sigBeforContactsUpdated();
        mgr->clearContacts();
        for (const auto& r : rows) {
            ImContactsModelData d;
            d.setUserId(std::get<0>(r));
            d.setRemarkName(QString::fromLatin1(std::get<1>(r)));
            d.setEmail(QString::fromLatin1(std::get<1>(r)) + QStringLiteral("@x.test"));
            d.setUstate(std::get<2>(r));
            d.setFstate(1);
            d.setInChats(std::get<3>(r));
            mgr->allContactsModel()->appendContact(&d);
            // Only -1 keeps a contact off the second list; 0 counts as having an account. Ustates
            // of -1, 1 and 0 thus give three rows in the first list and two in the second.
            if (std::get<2>(r) != -1) mgr->velmoraContactsModel()->appendContact(&d);
        }
        emit mgr->sigContactsUpdated();
    }
    // An item of the given QML in a window of 600 by 500.
    QQuickItem* show(const char* imports, const char* type, const char* extra = "") {
        makeEngine();
        QQmlComponent component(m_engine.get());
        // The three texts are put in by one call of arg with three arguments, which replaces in a
        // single pass, so a percent sign inside an inserted text is not taken for a placeholder.
        // The extra text lands in the window, outside the page, and can name both by their ids win
        // and page. The qrc address is the base for relative addresses in this source.
        component.setData(QStringLiteral("import QtQuick 2.15\nimport QtQuick.Window 2.15\n%1\n"
                                         "Window { id: win; width: 600; height: 500; visible: true\n%3\n"
                                         "  property alias page: page\n  %2 { id: page; anchors.fill: parent } }")
                              .arg(QLatin1String(imports), QLatin1String(type), QLatin1String(extra))
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/VlQml/VlQml/Contract/Contract/pagetest.qml")));
        m_window.reset(component.create(m_engine->rootContext()));
        // A function that returns a value cannot use ASSERT_NE, so a QML error is recorded here
        // with its text and null is returned; callers assert on the result before they go on.
        EXPECT_NE(m_window, nullptr) << component.errorString().toStdString();
        if (!m_window) return nullptr;
        // The item belongs to the window in m_window, so the pointer is good only until the next
        // show() or TearDown().
        return m_window->property("page").value<QQuickItem*>();
    }
    // A menu's item by objectName (menu items live in the menu's content
    // model, not among its children).
    static QObject* menuItem(QObject* menu, const char* name) {
        // Items are asked for by index through the menu's own itemAt, and an index that yields
        // null is passed over.
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
            if (item != nullptr && item->objectName() == QLatin1String(name)) return item;
        }
        // The failure is recorded here and a plain object is returned in place of null, so that
        // callers can read a property straight from the result without a crash. Such a property
        // reads as invalid, which turns into false or an empty text.
        ADD_FAILURE() << "no menu item " << name;
        static QObject none;
        return &none;
    }
    static QString text(QObject* root, const char* name) {
        QObject* o = find(root, QString::fromLatin1(name));
        return o == nullptr ? QStringLiteral("<none>") : o->property("text").toString();
    }
    // The window's objects were made by the inherited engine, so they go before the base class
    // tears down. Left to the destructor of m_window, they would go only after that.
    void TearDown() override {
        m_window.reset();
        QmlSingletonsTest::TearDown();
    }
    std::unique_ptr<QObject> m_window;
};

}  // namespace

// The first counts are read before anything is filled in, so the test needs the contacts singleton
// to be empty when it starts.
TEST_F(ContactsPagesTest, TabsCountAndEmptyListsSaySo) {
    QQuickItem* page = show("import Home 1.0", "VlMainContacts");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(text(page, "tabAll"), lan("VL10132", "全部") + "(0)");
    EXPECT_EQ(text(page, "tabVelmora"), lan("VL10522", "Velmora") + "(0)");
    // Both lists hold items with the same object names, such as emptyText, so the search begins at
    // the wanted list and not at the page.
    QObject* list = find(page, QStringLiteral("VlMainContactsAll"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(find(list, QStringLiteral("emptyState"))->property("visible").toBool());
    EXPECT_EQ(text(list, "emptyText"), lan("VL10301", "暂无联系人，请添加"));

    // Ann with -1 counts only in the first tab; Bob with 1 and Cid with 0 count in both, hence 3
    // and 2.
    fill({{1, "Ann", -1, false}, {2, "Bob", 1, false}, {3, "Cid", 0, true}});
    EXPECT_EQ(text(page, "tabAll"), lan("VL10132", "全部") + "(3)");
    EXPECT_EQ(text(page, "tabVelmora"), lan("VL10522", "Velmora") + "(2)");
    EXPECT_FALSE(find(list, QStringLiteral("emptyState"))->property("visible").toBool());

    // The second tab shows the second list, empty with its own text.
    fill({{1, "Ann", -1, false}});
    // A QML function with untyped parameters takes them as QVariant; with Q_ARG(int, 1)
    // invokeMethod would find no match. The index counts from 0, so 1 is the second tab.
    QMetaObject::invokeMethod(page, "selectTab", Q_ARG(QVariant, 1));
    QObject* velmora = find(page, QStringLiteral("VlMainContactsVelmora"));
    ASSERT_NE(velmora, nullptr);
    EXPECT_EQ(text(velmora, "emptyText"), lan("VL10300", "暂无Velmora联系人，请邀请朋友"));
    EXPECT_EQ(page->property("currentTab").toInt(), 1);
}

// Each case builds the data of one row from the model, gives it to the menu, opens the menu and
// reads the items. Ann has no account and no open chat, Bob has both.
TEST_F(ContactsPagesTest, MenuItemsFollowTheRow) {
    QQuickItem* page = show("import Home 1.0", "VlMainContacts");
    ASSERT_NE(page, nullptr);
    fill({{1, "Ann", -1, false}, {2, "Bob", 1, true}});
    QObject* menu = find(page, QStringLiteral("contactsMenu"));
    ASSERT_NE(menu, nullptr);
    ImContactsModel* all = ImContactsMgr::getInstance()->allContactsModel();
    // The field row holds a user id, not a position. chat and invite are expected visibilities,
    // while start is an expected enabled state: that item stays in the menu and is only greyed.
    struct Case {
        const char* name;
        quint64 row;
        bool inMeeting;
        bool chat;
        bool invite;
        bool start;
    };
    const QList<Case> cases = {
        {"no account, no chat open", 1, false, true, true, true},
        {"chat open, has an account", 2, false, false, false, true},
        {"in a meeting: start is off", 2, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VlMeetingStatus::getInstance()->setIsInMeeting(c.inMeeting);
        // The user id is turned into the record, the record into its position in the list and that
        // into a model index, so the case table doesn't depend on the order of the rows.
        const QModelIndex index = all->index(all->dataList().indexOf(all->modelDataById(c.row)));
        QVariantMap row;
        // The map gets one entry for each role under the role's name, the form in which a delegate
        // sees its row, so the menu can read fields by name without a delegate.
        const QHash<int, QByteArray> roles = all->roleNames();
        for (auto it = roles.constBegin(); it != roles.constEnd(); ++it)
            row.insert(QString::fromLatin1(it.value()), index.data(it.key()));
        menu->setProperty("modelData", row);
        QMetaObject::invokeMethod(menu, "userOpen", Q_ARG(QVariant, 10), Q_ARG(QVariant, 10));
        // An item's visible property is also false while a parent is hidden, so the items can be
        // judged only in an open menu. The property opened turns true once the opening transition
        // has ended, which takes turns of the event loop.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return menu->property("opened").toBool(); }, 5000));
        EXPECT_EQ(menuItem(menu, "menuChat")->property("visible").toBool(), c.chat);
        EXPECT_EQ(menuItem(menu, "menuInvite")->property("visible").toBool(), c.invite);
        EXPECT_EQ(menuItem(menu, "menuStartMeeting")->property("enabled").toBool(), c.start);
        for (const char* always : {"menuDetails", "menuEdit", "menuDelete"})
            EXPECT_TRUE(menuItem(menu, always)->property("visible").toBool()) << always;
        // Closed again so that the next case has to open the menu anew with its own row. The last
        // two cases use the same contact and differ only in the meeting state.
        QMetaObject::invokeMethod(menu, "userClose");
    }
    // The meeting state is a singleton's, so it is put back for the tests that follow.
    VlMeetingStatus::getInstance()->setIsInMeeting(false);
}

// A right click on a row of either list opens the list's menu at the click,
// for that row; a left click opens nothing.
TEST_F(ContactsPagesTest, RightClickOnARowOpensItsMenu) {
    QQuickItem* page = show("import Home 1.0", "VlMainContacts");
    ASSERT_NE(page, nullptr);
    fill({{1, "Ann", 1, false}, {2, "Bob", 1, false}, {3, "Cid", -1, false}});
    auto* window = qobject_cast<QQuickWindow*>(m_window.get());
    ASSERT_NE(window, nullptr);
    // The clicks below are sent to the window itself, so it has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    struct Case {
        const char* list;
        int tab;
        int row;
        quint64 userId;
    };
    // Row 2 of the full list is Cid, id 3. Row 1 of the second list is Bob, id 2; Cid has ustate
    // -1 and is not in that list at all.
    const Case cases[] = {{"VlMainContactsAll", 0, 2, 3}, {"VlMainContactsVelmora", 1, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        QMetaObject::invokeMethod(page, "selectTab", Q_ARG(QVariant, c.tab));
        QObject* listPage = nullptr;
        // The page is looked up anew at each try, so it doesn't matter whether the list exists
        // before its tab is chosen. Being found is not enough: a list behind the other tab can't
        // be clicked.
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] {
                listPage = find(page, QLatin1String(c.list));
                return listPage != nullptr && qobject_cast<QQuickItem*>(listPage)->isVisible();
            },
            5000));
        auto* list = qobject_cast<QQuickItem*>(find(listPage, QStringLiteral("contactsList")));
        QObject* menu = find(listPage, QStringLiteral("contactsMenu"));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(menu, nullptr);
        // A list just shown makes and places its rows at its next layout,
        // after the event loop ran: the click waits for the row in its place.
        const QPointF inList(100, c.row * 60 + 30);
        // Rows are 60 high and the point is the middle of one: row 2 gives y = 2 * 60 + 30 = 150.
        // itemAt expects content coordinates, so the scroll offsets are added to the point, which
        // is relative to the list's visible area. Comparing the user id makes sure that the row
        // there already shows the expected contact.
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] {
                QQuickItem* row = nullptr;
                QMetaObject::invokeMethod(list, "itemAt", Q_RETURN_ARG(QQuickItem*, row),
                                          Q_ARG(qreal, inList.x() + list->property("contentX").toReal()),
                                          Q_ARG(qreal, inList.y() + list->property("contentY").toReal()));
                return row != nullptr && row->isVisible() && row->property("userId").toULongLong() == c.userId;
            },
            5000));
        // Mouse events are given in window coordinates, so the point is mapped from the list to
        // the scene. The left click comes first, while the menu is still closed; after the right
        // click it could not show that it opens nothing.
        const QPoint at = list->mapToScene(inList).toPoint();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_FALSE(menu->property("opened").toBool());
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, at);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return menu->property("opened").toBool(); }, 5000));
        EXPECT_EQ(menu->property("userId").toULongLong(), c.userId);
        // The click was at x = 100 in the list. One pixel of play allows for the rounding to a
        // whole point.
        EXPECT_NEAR(menu->property("x").toReal(), 100, 1);
        QMetaObject::invokeMethod(menu, "userClose");
        // Waits for visible and not for opened: opened already turns false when the closing
        // transition begins, and a menu still fading out could take the next case's click.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !menu->property("visible").toBool(); }, 5000));
    }
}

// The product badge at a row's end starts nothing; pointed at, it says what
// it is (the product's name) where the rest of the row says nothing.
TEST_F(ContactsPagesTest, ProductBadgeSaysWhatItIs) {
    QQuickItem* page = show("import Home 1.0", "VlMainContacts");
    ASSERT_NE(page, nullptr);
    fill({{1, "Ann", 1, false}});
    auto* window = qobject_cast<QQuickWindow*>(m_window.get());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* list = qobject_cast<QQuickItem*>(find(page, QStringLiteral("contactsList")));
    ASSERT_NE(list, nullptr);
    // The count follows the model, while the rows themselves are made at a later layout, so the
    // badge is waited for separately.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return list->property("count").toInt() == 1; }, 5000));
    QQuickItem* badge = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return (badge = qobject_cast<QQuickItem*>(find(list, QStringLiteral("productBadge")))) != nullptr; },
        5000));
    ASSERT_TRUE(badge->isVisible());
    // The tool tip the attached property shows: one for the engine.
    auto shownTip = [&]() -> QString {
        // QQuickToolTip is a private class of Qt Quick Controls, so it is recognised by its class
        // name. With no tip on screen the result is an empty string, the same value the table uses
        // for places that say nothing.
        for (QObject* o : m_engine->findChildren<QObject*>())
            if (o->inherits("QQuickToolTip") && o->property("visible").toBool()) return o->property("text").toString();
        return QString();
    };
    struct Case {
        const char* where;
        QPointF at;
        QString tip;
    };
    // The points are worked out once, before the mouse moves. (100, 30) is the middle of the first
    // row. The name comes a second time to show that the tip goes away when the badge is left; the
    // first time no tip has been shown yet.
    const Case cases[] = {{"the name", list->mapToScene(QPointF(100, 30)), QString()},
                          {"the badge", badge->mapToScene(QPointF(15, 13)), lan("VL10522", "Velmora")},
                          {"the name again", list->mapToScene(QPointF(100, 30)), QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        QTest::mouseMove(window, c.at.toPoint());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return shownTip() == c.tip; }, 5000)) << shownTip().toStdString();
    }
}

// The text is set as a property and not typed key by key, so the white space has to be removed
// when the text changes, which covers pasted text as well.
TEST_F(ContactsPagesTest, AddPageTakesAddressesWithoutWhiteSpace) {
    QQuickItem* page = show("import Contract 1.0", "AddContacts");
    ASSERT_NE(page, nullptr);
    QObject* input = find(page, QStringLiteral("addressInput"));
    QObject* add = find(page, QStringLiteral("addButton"));
    ASSERT_NE(input, nullptr);
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->property("enabled").toBool());
    // A space, a line break with a space and a tab stand before, between and after the two
    // addresses; the separating semicolon has to survive.
    input->setProperty("text", QStringLiteral(" ann@x.test;\n bob@y.test\t"));
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("ann@x.test;bob@y.test"));
    // 10 characters for each address and 1 for the semicolon make 21: the cursor stands at the end
    // of the shortened text, not at a place counted in the longer one.
    EXPECT_EQ(input->property("cursorPosition").toInt(), 21);
    EXPECT_TRUE(add->property("enabled").toBool());
    // Entering addresses alone must not start the work that the overlay stands for.
    EXPECT_FALSE(find(page, QStringLiteral("busyOverlay"))->property("visible").toBool());
}

// The import tiles' captions stay inside their tiles and under their
// pictures, in English too, where "Import Outlook contacts" is wider than a
// tile.
TEST_F(ContactsPagesTest, ImportTileCaptionsStayInsideTheirTiles) {
    // Declared before the first language switch and alive until the test ends, so that both
    // switches run within its scope.
    shelltest::CoreConfigScope config;
    SwitchToShippedLanguage(1);
    QQuickItem* page = show("import Contract 1.0", "AddContacts");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(qobject_cast<QQuickWindow*>(m_window.get())));
    for (const char* name : {"import_GoogleContacts", "import_OutlookContacts"}) {
        SCOPED_TRACE(name);
        auto* tile = qobject_cast<QQuickItem*>(find(page, QString::fromLatin1(name)));
        ASSERT_NE(tile, nullptr);
        auto* caption = qobject_cast<QQuickItem*>(find(tile, QStringLiteral("caption")));
        ASSERT_NE(caption, nullptr);
        // Checked apart from the rectangle below: a caption cut short with an ellipsis would fit
        // its tile and still not show its whole text.
        EXPECT_FALSE(caption->property("truncated").toBool());
        const QRectF box(QPointF(0, 0), tile->size());
        const qreal w = caption->property("contentWidth").toReal();
        const qreal h = caption->property("contentHeight").toReal();
        // The rectangle is that of the painted text, not of the caption item: centred across the
        // item and resting on its bottom edge. A text of 60 by 30 in a caption of 80 by 40 starts
        // at (10, 10). A text of 100 would start at -10, left of the caption, so an overflow shows
        // up in the mapped rectangle too.
        const QPointF topLeft = caption->mapToItem(tile, QPointF((caption->width() - w) / 2, caption->height() - h));
        const QRectF text(topLeft, QSizeF(w, h));
        EXPECT_TRUE(box.contains(text)) << text.x() << "," << text.y() << " " << w << "x" << h;
        EXPECT_GE(text.top(), 50);  // under the 40-pixel picture at 10
    }
    // Sets the language back from English, since the language manager is shared with the other
    // tests.
    SwitchToShippedLanguage(2);
}

TEST_F(ContactsPagesTest, ClosingInBackModeReturnsToTheAddPage) {
    // The plain test window takes the place of the real frame: it declares the two properties that
    // the container works with, and is handed over as the container's window once everything has
    // been created.
    QQuickItem* container = show("import Contract 1.0", "VlAddContactsContainer",
                                 "property int closeOpaType: 1\nproperty string pageTitle\n"
                                 "Component.onCompleted: page.window = win");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->property("currentKey").toString(), QStringLiteral("AddContacts"));
    // The page stack starts on the add page, titled "add contact".
    EXPECT_EQ(m_window->property("pageTitle").toString(), lan("VL10340", "添加联系人"));
    // An import page put the close button in back mode; a click there
    // returns to the add page and the button closes again.
    m_window->setProperty("closeOpaType", 2);
    // No other page was opened, only the mode was set to 2, so the change to look for is
    // closeOpaType going back to 1 while the key stays on the add page.
    QMetaObject::invokeMethod(container, "closeClicked");
    EXPECT_EQ(container->property("currentKey").toString(), QStringLiteral("AddContacts"));
    EXPECT_EQ(m_window->property("closeOpaType").toInt(), 1);
}

// The window manager gets the contact and the edit mode before the content is created, so the
// content finds both at its start.
TEST_F(ContactsPagesTest, DetailWindowKeepsTheNameWhenOnlyBlanksAreSaved) {
    VlContactsDetailWinMgr* win = VlContactsDetailWinMgr::getInstance();
    ImContactsModelData contact;
    // The id is above the 32-bit range; cut to 32 bits it would become 0. The cast comes before
    // the shift because an int cannot be shifted by 33.
    contact.setUserId(quint64(1) << 33);
    // The name holds markup characters, so escaping or stripping them anywhere on the way to the
    // label or the field would change the text compared below.
    contact.setRemarkName(QStringLiteral("<b>Ann</b>"));
    contact.setEmail(QStringLiteral("ann@x.test"));
    contact.setFstate(1);
    contact.setUstate(-1);
    win->setContactData(contact, true);
    QQuickItem* content = show("import Contract 1.0", "VlContactsDetailContainer");
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return content->height() > 0; }, 5000));
    // Names are plain text; the invitation area is there for a contact
    // without an account; a friend is not offered to be added.
    EXPECT_EQ(text(content, "remarkName"), QStringLiteral("<b>Ann</b>"));
    EXPECT_TRUE(find(content, QStringLiteral("inviteArea"))->property("visible").toBool());
    EXPECT_FALSE(find(content, QStringLiteral("addToContactsButton"))->property("visible").toBool());
    QObject* field = find(content, QStringLiteral("nameField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("<b>Ann</b>"));
    QObject* impl = content->property("impl").value<QObject*>();
    // The spy is attached before save() so that a failure signalled during the call is counted.
    // The signal is named by SIGNAL because the object is known here only as a QObject.
    QSignalSpy failed(impl, SIGNAL(sigModifyRemarkNameFailed()));
    field->setProperty("text", QStringLiteral("  \t "));
    QMetaObject::invokeMethod(content, "save");
    // Put back, nothing asked of the service, still editing.
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("<b>Ann</b>"));
    EXPECT_EQ(failed.count(), 0);
    EXPECT_TRUE(win->isEdit());
    // Editing is still on at this point, as just checked, and the manager outlives the test, so
    // the mode is ended by hand.
    win->setIsEdit(false);
}

TEST_F(ContactsPagesTest, TopRowIsKeptOverAReload) {
    QQuickItem* page = show("import Home 1.0", "VlMainContacts");
    ASSERT_NE(page, nullptr);
    // The rows made below hold bare pointers into these byte arrays, so the list has to outlive
    // each fill() and must not change in between.
    QList<QByteArray> names;
    // The numbers are padded to two digits, C00 to C29, so that sorting by name gives the same
    // order as counting: unpadded, C10 would come before C2.
    for (int i = 0; i < 30; ++i) names << QByteArray("C") + QByteArray::number(i).rightJustified(2, '0');
    // Row i gets the id 100 + i, so a contact on top can be told from a mere row number.
    auto rows = [&](int count) {
        QList<std::tuple<quint64, const char*, int, bool>> r;
        for (int i = 0; i < count; ++i) r.append({quint64(100 + i), names.at(i).constData(), 1, false});
        return r;
    };
    fill(rows(30));
    QObject* all = find(page, QStringLiteral("VlMainContactsAll"));
    ASSERT_NE(all, nullptr);
    auto* list = qobject_cast<QQuickItem*>(find(all, QStringLiteral("contactsList")));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return list->property("count").toInt() == 30; }, 5000));
    // Without a height the list places no rows, and indexAt would find nothing.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return list->height() > 0; }, 5000));
    ImContactsModel* model = ImContactsMgr::getInstance()->allContactsModel();
    // indexAt takes content coordinates, so the current scroll offset is the top edge of the view.
    // At contentY 720 the answer is row 12, which begins exactly there. With no row at that point,
    // or if the call fails, the result is -1.
    auto topRow = [&] {
        int index = -1;
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index),
                                  Q_ARG(qreal, list->property("contentX").toReal() + 1),
                                  Q_ARG(qreal, list->property("contentY").toReal()));
        return index;
    };
    // The role number is looked up by the role's name, so the test doesn't depend on the model's
    // enumeration.
    auto idAt = [&](int row) { return model->index(row).data(model->roleNames().key("userId")).toULongLong(); };
    struct Case {
        const char* name;
        int rowsAfter;
        int topAfter;
    };
    // The second case leaves rows 0 to 4, so a kept row 12 no longer exists and the view has to
    // fall back to row 0.
    const QList<Case> cases = {
        {"the same contacts again: the same contact on top", 30, 12},
        {"fewer contacts than the kept row: the list starts at the top", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the full list scrolled to 12 * 60 = 720, whatever the case before
        // left behind. The assertion on the top row makes sure the scrolling took effect before
        // the reload is judged.
        fill(rows(30));
        list->setProperty("contentY", 12 * 60);
        ASSERT_EQ(topRow(), 12);
        const quint64 topContact = idAt(12);
        EXPECT_EQ(topContact, 112u);
        // fill() empties the model before it adds the rows again, so the old position doesn't
        // survive by itself: the page has to bring it back.
        fill(rows(c.rowsAfter));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return list->property("count").toInt() == c.rowsAfter; }, 5000));
        // The view lays out its rows when it next polishes: now.
        QMetaObject::invokeMethod(list, "forceLayout");
        EXPECT_EQ(topRow(), c.topAfter);
        // Only the reload with equal rows can be compared by contact; contact 112 is not among the
        // five rows of the other case.
        if (c.rowsAfter == 30) {
            EXPECT_EQ(idAt(topRow()), topContact);
        }
    }
}

// The row's avatar letter: the name's first, else the address's, so a
// contact without a name never shows an empty circle.
TEST_F(ContactsPagesTest, AvatarLetterComesFromTheNameElseTheAddress) {
    struct Case {
        const char* name;
        const char* email;
        const char* letter;
    };
    // "ann" wins over "zed" and is shown as a capital. An empty name falls back to the address. A
    // name of blanks counts as none, and the blank before "dan" is skipped as well, which gives D
    // and not a space.
    const Case cases[] = {{"ann", "zed@x.test", "A"}, {"", "carol@x.test", "C"}, {"  ", " dan@x.test", "D"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        // Each case builds a new window with its own rowInfo. The two texts go into QML string
        // literals as they are, so they must not hold quotes or backslashes. The temporary byte
        // array lives until the end of the whole statement, so the pointer stays good during
        // show().
        QQuickItem* row =
            show("import Contract 1.0", "VlContactsItemDelegate",
                 QStringLiteral("property var rowInfo: ({ remarkName: \"%1\", email: \"%2\", ustate: 1 })")
                     .arg(QLatin1String(c.name), QLatin1String(c.email))
                     .toUtf8()
                     .constData());
        ASSERT_NE(row, nullptr);
        // There is no list here to give the delegate its row, so the row is handed over by hand,
        // as an object that lives on the window.
        row->setProperty("rowData", m_window->property("rowInfo"));
        EXPECT_EQ(row->property("initial").toString(), QLatin1String(c.letter));
    }
}

namespace {

// The texts of the toast windows on screen.
QStringList ShownToasts() {
    // A toast is recognised by its tips property; for other windows the property is invalid and
    // they are left out. Hidden toasts don't count.
    QStringList tips;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->property("tips").isValid()) tips << w->property("tips").toString();
    return tips;
}

}  // namespace

TEST_F(ContactsPagesTest, AddButtonEndsTheTabBar) {
    QQuickItem* page = show("import Home 1.0", "VlMainContacts");
    ASSERT_NE(page, nullptr);
    auto* tabs = qobject_cast<QQuickItem*>(find(page, QStringLiteral("contactsTabs")));
    auto* add = qobject_cast<QQuickItem*>(find(page, QStringLiteral("addContactButton")));
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(add, nullptr);
    // x() and width() are compared exactly: at a page width of 600 both right edges lie at 540, so
    // the button, 18 wide, begins at 522.
    EXPECT_EQ(add->x() + add->width(), tabs->x() + tabs->width());
    EXPECT_EQ(tabs->x() + tabs->width(), page->width() - 60);
    EXPECT_EQ(add->width(), 18);
    EXPECT_EQ(add->height(), 18);
    // The second tab's label, counts included, ends left of the button, also
    // in a narrow window.
    auto* window = qobject_cast<QQuickWindow*>(m_window.get());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    fill({{1, "Ann", 1, false}, {2, "Bob", 1, false}});
    auto* tab = qobject_cast<QQuickItem*>(find(page, QStringLiteral("tabVelmora")));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->property("text").toString(), lan("VL10522", "Velmora") + QStringLiteral("(2)"));
    // The home window's page is 352 wide.
    for (int width : {600, 352, 300}) {
        SCOPED_TRACE(width);
        // The page is anchored to the window and follows its width later, so the measuring waits
        // until it has arrived.
        window->setWidth(width);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return page->width() == width; }, 5000));
        const qreal left = tab->property("leftPadding").toReal();
        const qreal room = tab->width() - left - tab->property("rightPadding").toReal();
        const qreal textWidth = tab->property("contentWidth").toReal();
        const bool centred = tab->property("horizontalAlignment").toInt() == Qt::AlignHCenter;
        // Right end of the visible text within the tab. With a width of 100 and paddings of 10 the
        // room is 80: a centred text of 50 ends at 10 + 15 + 50 = 75. A text that isn't centred is
        // taken to fill the room and ends at 90.
        const qreal end = left + (centred ? (room - textWidth) / 2 + textWidth : room);
        EXPECT_LE(tab->mapToItem(page, QPointF(end, 0)).x(), add->x());
        // A label that fits is centred and one wider than its room is not, so the alignment has to
        // change with the window's width and the count in the text.
        EXPECT_EQ(centred, textWidth <= room);
    }
}

// Every item of a row's menu shows its whole text, in English too, where
// "Invite to join Velmora" is wider than the menu's usual 120 pixels, and a
// menu opened near the window's right edge stays inside the window.
TEST_F(ContactsPagesTest, MenuTextsAreNeverCut) {
    shelltest::CoreConfigScope config;
    SwitchToShippedLanguage(1);
    QQuickItem* page = show("import Home 1.0", "VlMainContacts");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(qobject_cast<QQuickWindow*>(m_window.get())));
    // The page ends short of the window, as it does inside a shadow border.
    ASSERT_TRUE(QQmlProperty(page, QStringLiteral("anchors.rightMargin")).write(40));
    // 600 less the margin of 40. The margin is written through QQmlProperty because setProperty
    // doesn't resolve a dotted name such as anchors.rightMargin.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return page->width() == 560; }, 5000));
    // Without an account and without an open chat, Ann gets both the invite and the chat item, so
    // all six items checked below are showing and have a real width.
    fill({{1, "Ann", -1, false}});
    QObject* menu = find(page, QStringLiteral("contactsMenu"));
    ASSERT_NE(menu, nullptr);
    ImContactsModel* all = ImContactsMgr::getInstance()->allContactsModel();
    QVariantMap row;
    const QHash<int, QByteArray> roles = all->roleNames();
    for (auto it = roles.constBegin(); it != roles.constEnd(); ++it)
        row.insert(QString::fromLatin1(it.value()), all->index(0).data(it.key()));
    menu->setProperty("modelData", row);
    // The menu is asked to open at x = 540. With a width of at least 120 it would reach 660, past
    // the page's edge at 560, so it has to move to the left.
    QMetaObject::invokeMethod(menu, "userOpen", Q_ARG(QVariant, page->width() - 20), Q_ARG(QVariant, 10));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return menu->property("opened").toBool(); }, 5000));
    EXPECT_GE(menu->property("width").toReal(), 120);
    auto* popupItem = menu->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(popupItem, nullptr);
    // The page begins at the window's left edge, so its width can be compared directly with a
    // scene coordinate.
    EXPECT_LE(popupItem->mapToScene(QPointF(popupItem->width(), 0)).x(), page->width());
    QObject* invite = menuItem(menu, "menuInvite");
    EXPECT_EQ(invite->property("text").toString(), QStringLiteral("Invite to join Velmora"));
    for (const char* name : {"menuDetails", "menuStartMeeting", "menuChat", "menuInvite", "menuEdit", "menuDelete"}) {
        SCOPED_TRACE(name);
        auto* label = menuItem(menu, name)->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(label, nullptr);
        // contentWidth is the width the text needs, without padding, so the left padding is added
        // before it is compared with the label's width. The check on the item below makes sure
        // that the label's room isn't gained by reaching beyond the menu.
        EXPECT_LE(label->property("contentWidth").toReal() + label->property("leftPadding").toReal(), label->width());
        auto* item = qobject_cast<QQuickItem*>(menuItem(menu, name));
        EXPECT_LE(item->x() + item->width(), menu->property("width").toReal());
    }
    QMetaObject::invokeMethod(menu, "userClose");
    SwitchToShippedLanguage(2);
}

// A chat with a contact is named and coloured on the chats page as the
// contact is on the contacts page.
TEST_F(ContactsPagesTest, ChatsPageShowsAContactAsTheContactsPageDoes) {
    fill({{3, "Cid", 1, false}});
    ImContactsModelData* contact = ImContactsMgr::getInstance()->allContactsModel()->modelDataById(3);
    // The contact and the chat get colours worked out from different texts, "Cid" and "3". The
    // chat starts with its id as its name, so the page has to replace both name and colour; the
    // two records are linked by the id 3.
    contact->setHeadColor(GuiCommon::headColor(QStringLiteral("Cid")));
    ChatsListModel* list = ChatsDataMgr::getInstance()->chatsListModel();
    ChatsListModelData chat;
    chat.setClientId(3);
    chat.setClientName(QStringLiteral("3"));
    chat.setHeadColor(GuiCommon::headColor(QStringLiteral("3")));
    list->appendChat(chat);
    ASSERT_NE(show("import Home 1.0", "VlMainChats"), nullptr);
    // Read back from the model, because that is the record the page works on, not the local chat
    // above.
    ChatsListModelData* row = list->findListModelDataById(3, 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return row->clientName() == QStringLiteral("Cid"); }, 5000));
    // Checked without a further wait, so the colour has to be in place by the time the new name is
    // seen.
    EXPECT_EQ(row->headColor(), contact->headColor());
}

// The chats page's row menu follows the row and the meeting state, and what
// the chat list could not do is said in a toast over the window.
TEST_F(ContactsPagesTest, ChatsPageMenuFollowsTheRowAndErrorsShowAToast) {
    QQuickItem* page = show("import Home 1.0", "VlMainChats");
    ASSERT_NE(page, nullptr);
    QObject* menu = find(page, QStringLiteral("chatsMenu"));
    ASSERT_NE(menu, nullptr);
    // active, isFriend and inMeeting are what the case sets. chat and start are expected enabled
    // states, add is an expected visibility.
    struct Case {
        const char* name;
        bool active;
        bool isFriend;
        bool inMeeting;
        bool chat;
        bool add;
        bool start;
    };
    const Case cases[] = {
        {"a stranger's chat in the background", false, false, false, true, true, true},
        {"the open chat of a contact", true, true, false, false, false, true},
        {"in a meeting: start is off", false, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VlMeetingStatus::getInstance()->setIsInMeeting(c.inMeeting);
        // The row is written by hand with these four keys, so no chat has to be in the list.
        // Unlike on the contacts page, it is given to the page's menuRow and not to the menu, and
        // before the menu opens.
        QVariantMap row{{QStringLiteral("clientId"), 7},
                        {QStringLiteral("source"), 0},
                        {QStringLiteral("active"), c.active},
                        {QStringLiteral("isFriend"), c.isFriend}};
        page->setProperty("menuRow", row);
        QMetaObject::invokeMethod(menu, "userOpen", Q_ARG(QVariant, 10), Q_ARG(QVariant, 10));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return menu->property("opened").toBool(); }, 5000));
        EXPECT_EQ(menuItem(menu, "menuChat")->property("enabled").toBool(), c.chat);
        EXPECT_EQ(menuItem(menu, "menuAddContact")->property("visible").toBool(), c.add);
        EXPECT_EQ(menuItem(menu, "menuStartMeeting")->property("enabled").toBool(), c.start);
        EXPECT_TRUE(menuItem(menu, "menuDeleteChat")->property("visible").toBool());
        QMetaObject::invokeMethod(menu, "userClose");
    }
    VlMeetingStatus::getInstance()->setIsInMeeting(false);

    // The errors are raised by emitting the signal directly, so no request has to fail first. An
    // empty message must not bring up a toast.
    ChatsImpl* chats = ChatsDataMgr::getInstance()->chatsImpl();
    emit chats->sigErrorMsg(QString());
    EXPECT_TRUE(ShownToasts().isEmpty());
    emit chats->sigErrorMsg(QStringLiteral("The contact could not be added."));
    // Read right after the emit, so the toast has to be up when the signal returns. Comparing the
    // whole list also shows that there is exactly one.
    EXPECT_EQ(ShownToasts(), QStringList{QStringLiteral("The contact could not be added.")});
}
