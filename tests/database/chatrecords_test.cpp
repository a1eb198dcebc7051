/*
 * Checks two chat record types that are Qt objects yet are copied like values: their defaults,
 * when setters and assignment signal a change, and whether they survive a trip through QVariant.
 * fullMessage supplies a record whose fields differ from a new one, and ChangeCounter spies on an
 * object's signals. A counter sees only what is emitted after it is built, so each test prepares
 * its object first.
 */
#include <gtest/gtest.h>

#include <QMetaMethod>
#include <QMetaProperty>
#include <QMetaType>
#include <QSignalSpy>
#include <QVariant>
#include <memory>
#include <vector>

#include "database/imchatmsgdetail.h"
#include "database/imnewchatmsg.h"

namespace {

// Every property of a message set away from its default.
ImChatMsgDetail fullMessage() {
    ImChatMsgDetail m;
    // Needs more than 32 bits: cut to 32, it would read back as 5.
    m.setSrcUserId((1ull << 32) + 5);
    m.setMsgId(1ull << 31);
    m.setMsgTime(1488672000);
    m.setMsgType(1);
    m.setMsgContent(QStringLiteral("hi"));
    m.setMsgSource(1);
    m.setSrcUserDeviceType(3);
    // 9007199254740991, the largest value up to which a double holds every integer exactly.
    m.setDestUserId((1ull << 53) - 1);
    m.setMeetingId(42);
    m.setGroupId(9000);
    m.setLocalMsgUuid(QStringLiteral("{6f1c1a4e-0000-4000-8000-000000000001}"));
    return m;
}

// Counts every change signal of an object (any signal whose name ends in
// "Changed").
class ChangeCounter {
public:
    explicit ChangeCounter(QObject* o) {
        const QMetaObject* mo = o->metaObject();
        // Starting at methodOffset leaves out inherited signals, such as destroyed and
        // objectNameChanged from QObject.
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() != QMetaMethod::Signal) continue;
            // QSignalSpy takes the signature in the form the SIGNAL macro produces, which puts a
            // "2" before it.
            m_spies.emplace_back(new QSignalSpy(o, QByteArray("2") + m.methodSignature()));
            m_names.push_back(m.name());
        }
    }
    int total() const {
        int n = 0;
        for (const auto& s : m_spies) n += s->count();
        return n;
    }
    // Lists names in the order the class declares its signals, not the order of emission; a signal
    // emitted twice appears twice in a row.
    QStringList fired() const {
        QStringList out;
        for (size_t i = 0; i < m_spies.size(); ++i)
            for (int k = 0; k < m_spies[i]->count(); ++k) out << QString::fromLatin1(m_names[i]);
        return out;
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
    std::vector<QByteArray> m_names;
};

}  // namespace

TEST(ChatRecords, NewRecordsHaveTheirDefaultGuids) {
    EXPECT_EQ(QStringLiteral(" "), ImChatMsgDetail().localMsgUuid());
    EXPECT_TRUE(ImNewChatMsg().localMsgUuid().isEmpty());
    EXPECT_EQ(0u, ImNewChatMsg().newMsgCount());
}

TEST(ChatRecords, SettersEmitOnlyOnChange) {
    ImChatMsgDetail m;
    ChangeCounter counter(&m);
    QSignalSpy content(&m, &ImChatMsgDetail::msgContentChanged);
    m.setMsgContent(QStringLiteral("a"));
    m.setMsgContent(QString::fromLatin1("a"));  // an equal text
    m.setMsgId(0);                              // the current value
    m.setLocalMsgUuid(QStringLiteral(" "));
    m.setMsgId((1ull << 53) - 1);
    ASSERT_EQ(1, content.count());
    EXPECT_EQ(QStringLiteral("a"), content.at(0).at(0).toString());
    // One for the first msgContent and one for the last msgId; the three calls between them set
    // values already held.
    EXPECT_EQ(2, counter.total());
    EXPECT_EQ((1ull << 53) - 1, m.msgId());

    ImNewChatMsg c;
    QSignalSpy count(&c, &ImNewChatMsg::newMsgCountChanged);
    c.setNewMsgCount(0);
    c.setNewMsgCount(5);
    c.setNewMsgCount(5);
    ASSERT_EQ(1, count.count());
    EXPECT_EQ(5u, count.at(0).at(0).toUInt());
}

TEST(ChatRecords, CopyEmitsNothingAndHasNoParent) {
    QObject parent;
    ImChatMsgDetail source = fullMessage();
    source.setParent(&parent);
    ImChatMsgDetail copy(source);
    EXPECT_EQ(nullptr, copy.parent());
    // Compares through the meta-object, so a property added to the class later is covered too;
    // propertyOffset skips QObject's objectName.
    for (int i = copy.metaObject()->propertyOffset(); i < copy.metaObject()->propertyCount(); ++i) {
        const QMetaProperty p = copy.metaObject()->property(i);
        EXPECT_EQ(p.read(&source), p.read(&copy)) << p.name();
    }
    source.setParent(nullptr);
}

TEST(ChatRecords, AssignmentEmitsOncePerDifferingField) {
    ImChatMsgDetail target;
    target.setMsgType(1);  // already equal to the source's type
    ChangeCounter counter(&target);
    target = fullMessage();
    // Ten of the eleven fields set by fullMessage; msgTypeChanged is absent because the type was
    // already 1.
    EXPECT_EQ(QStringList({"srcUserIdChanged", "msgIdChanged", "msgContentChanged", "msgTimeChanged",
                           "msgSourceChanged", "srcUserDeviceTypeChanged", "destUserIdChanged", "meetingIdChanged",
                           "groupIdChanged", "localMsgUuidChanged"}),
              counter.fired());
    EXPECT_EQ((1ull << 32) + 5, target.srcUserId());

    ChangeCounter again(&target);
    const ImChatMsgDetail& self = target;
    // First the object assigned to itself, then an equal record from a different object: neither
    // may signal.
    target = self;
    target = fullMessage();
    EXPECT_EQ(0, again.total());

    ImNewChatMsg chat;
    ChangeCounter chatCounter(&chat);
    ImNewChatMsg other;
    other.setDestId(7);
    other.setDisplayName(QStringLiteral("Ann"));
    chat = other;
    EXPECT_EQ(QStringList({"destIdChanged", "displayNameChanged"}), chatCounter.fired());
}

TEST(ChatRecords, TravelInVariantsAlsoAsLists) {
    ImChatMsgDetail::registerMetaTypes();
    ImNewChatMsg::registerMetaTypes();
    EXPECT_NE(0, QMetaType::type("ImChatMsgDetail"));
    EXPECT_NE(0, QMetaType::type("ImNewChatMsg"));
    // Looking a type up by name gives 0 until that name is registered, so registerMetaTypes has to
    // run first. The list's name must lead to the same id as the C++ type.
    EXPECT_EQ(qMetaTypeId<QVector<ImChatMsgDetail>>(), QMetaType::type("QVector<ImChatMsgDetail>"));
    EXPECT_EQ(qMetaTypeId<QVector<ImNewChatMsg>>(), QMetaType::type("QVector<ImNewChatMsg>"));

    // The second, default record shows that the single-space uuid comes back as it was, not as an
    // empty string.
    QVector<ImChatMsgDetail> list{fullMessage(), ImChatMsgDetail()};
    const QVariant v = QVariant::fromValue(list);
    const auto back = v.value<QVector<ImChatMsgDetail>>();
    ASSERT_EQ(2, back.size());
    EXPECT_EQ(QStringLiteral("hi"), back[0].msgContent());
    EXPECT_EQ(QStringLiteral(" "), back[1].localMsgUuid());

    ImNewChatMsg c;
    c.setLastMsgId((1ull << 53) - 1);
    EXPECT_EQ((1ull << 53) - 1, QVariant::fromValue(c).value<ImNewChatMsg>().lastMsgId());
}
