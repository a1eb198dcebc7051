// RunGuard across processes (the lock dies with its holder) and Focuser.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "widgetkit/focuser.h"
#include "widgetkit/runguard.h"

TEST(RunGuard, OneHolderPerKeyAndTheLockDiesWithAKilledHolder) {
    // Built before fork() so parent and child share one key; the process id keeps parallel runs
    // apart.
    const QString key = "{test-runguard-" + QString::number(getpid()) + "}";
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        RunGuard guard(key);
        const char ok = guard.tryToRun() ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        // The child stays here holding the lock and does not return into the test runner. SIGKILL
        // runs no destructors, so the lock must come free without the holder's help.
        for (;;) pause();
    }
    // With the parent's write end closed, read() returns 0 instead of blocking if the child exits
    // without reporting.
    close(ready[1]);
    char ok = 0;
    // Waits until the child has tried for the lock; otherwise the parent could take it first.
    ASSERT_EQ(1, read(ready[0], &ok, 1));
    close(ready[0]);
    ASSERT_EQ('y', ok);

    RunGuard second(key);
    EXPECT_FALSE(second.tryToRun());
    EXPECT_TRUE(second.isAnotherRunning());

    kill(child, SIGKILL);
    int status = 0;
    // kill() does not wait for the child to end, so the next attempt must come after it is reaped.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(second.tryToRun());
    EXPECT_TRUE(second.tryToRun());  // held already
    RunGuard third(key);
    // A guard is refused even when the holder is another guard in this same process.
    EXPECT_FALSE(third.tryToRun());
    second.release();
    EXPECT_TRUE(third.tryToRun());
}

TEST(RunGuard, KeysBecomePlainFileNamesInTheRuntimeFolder) {
    // Slashes turn into underscores, so "../{...}/x" becomes ".._{...}_x.lock" and cannot climb
    // out of the folder.
    const QString path = RunGuard::lockFilePath("../{EAC91550-EB06-462d-81B9-456F13FBDDA3}/x");
    EXPECT_TRUE(path.startsWith(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) + "/")) << path.toStdString();
    EXPECT_TRUE(path.endsWith("/.._{EAC91550-EB06-462d-81B9-456F13FBDDA3}_x.lock") ||
                path.endsWith("/key.._{EAC91550-EB06-462d-81B9-456F13FBDDA3}_x.lock"))
        << path.toStdString();
    EXPECT_EQ(-1, path.mid(path.lastIndexOf('/') + 1).indexOf('/'));
}

TEST(Focuser, ShowsRestoresAndFocuses) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    window.setFocusProxy(edit);
    window.showMinimized();
    Focuser(&window).show();
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    Focuser(nullptr).show();  // nothing to show: nothing happens
}
