// The browser sandbox switch: off only for root, and only when nobody has
// decided already.
#include "shell/webenginesandbox.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

namespace {

// Root with the variable unset is the one row where prepare() returns true and leaves "1" behind.
// A preset "0" counts as a decision even for root: it stays "0" and the result is false.
TEST(WebEngineSandbox, TurnedOffOnlyForRootWhenUndecided) {
    const struct {
        uid_t user;
        const char* before;  // null: unset
        bool turnedOff;
        const char* after;
    } cases[] = {
        {0, nullptr, true, "1"},         {0, "0", false, "0"},    {0, "1", false, "1"},
        {1000, nullptr, false, nullptr}, {1000, "0", false, "0"},
    };
    // qgetenv() gives an empty array both for an unset variable and for one set to nothing, so
    // wasSet decides below between restoring and unsetting.
    const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const bool wasSet = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.user << " " << (c.before ? c.before : "unset"));
        if (c.before)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", c.before);
        else
            qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        // These checks are EXPECT, not ASSERT, so a failing row still reaches the restore after
        // the loop.
        EXPECT_EQ(c.turnedOff, WebEngineSandbox::prepare(c.user));
        EXPECT_EQ(c.after != nullptr, qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
        if (c.after) {
            EXPECT_EQ(QByteArray(c.after), qgetenv("QTWEBENGINE_DISABLE_SANDBOX"));
        }
    }
    if (wasSet)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
    else
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
}

}  // namespace
