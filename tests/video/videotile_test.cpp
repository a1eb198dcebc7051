// The video tile: binding to a render and the shared frame holder, the
// notify record's tile number, unbinding, name elision, the statistics
// overlay and its timer, and frames arriving through the holder.
#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <thread>

#include "medley/mediaframe.h"
#include "medley/rendernotify.h"
#include "medley/testpattern.h"
#include "tilepattern.h"
#include "video/cvideoui.h"
#include "video/videoimagedata.h"
#include "video/videoimagedatamgr.h"
#include "videofakes.h"

namespace {

constexpr DWORD kTileLocal = 10;
constexpr DWORD kRemote = 20;

// The fixture holds one fake container whose local and remote render managers and media component
// record what the tiles ask of them. Tests read handles, callbacks and call logs from these fakes
// and play the media side themselves by calling the recorded callback.
class VideoTileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_container.users.SetLocalUserID(kTileLocal);
        m_container.addUser(kTileLocal, "Me");
        m_container.addUser(kRemote, "Remote Person");
    }
    // The device meeting switch is static and the holder manager is one instance for the whole
    // process, so both outlive the fixture. Putting them back here keeps a test that stopped early
    // at a failed ASSERT from passing its state to the next one.
    void TearDown() override {
        CVideoUI::setDeviceMeeting(false);
        VideoImageDataMgr::getInstance()->sweep(true);
    }
    // Makes a tile that knows its container, user and channel but is not bound yet; the caller
    // decides when BaseCreate runs and what it should return. The tile keeps a pointer to
    // m_container, so it has to die before the fixture, as a local of the test body does.
    std::unique_ptr<CVideoUI> tile(DWORD user, BYTE channel = 0) {
        auto t = std::make_unique<CVideoUI>();
        t->SetContainer(&m_container);
        t->SetUserID(user);
        t->SetChannelID(channel);
        return t;
    }
    FakeContainer m_container;
};

TEST_F(VideoTileTest, BindsARenderWithTheTileNumberAndUnbindsCompletely) {
    auto remote = tile(kRemote, 1);
    ASSERT_TRUE(remote->BaseCreate(nullptr));
    EXPECT_FALSE(remote->isLocal());
    const int handle = remote->renderHandle();
    ASSERT_NE(handle, 0);
    // The fake files its records by render handle. This is a reference into that record, so it is
    // read only while the render still exists.
    const GRAIN_NOTIFY& n = m_container.remote.notifies.at(handle);
    EXPECT_EQ(n.kind, GRAIN_NOTIFY_CALLBACK);
    EXPECT_EQ(n.message, 1140u);
    EXPECT_EQ(n.userData, remote->tileId());  // a number, never the pointer
    EXPECT_EQ(n.proc(nullptr, 1140, 0, 0, 0, n.userData), 1);
    VideoImageData* holder = remote->frameHolder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->renderHandle(), handle);
    // A recorded callback is a pair: first is the context, here the holder and not the tile, and
    // second is the function. Frames therefore reach the shared holder, and later tests deliver
    // one by calling second with first.
    EXPECT_EQ(m_container.remote.callbacks.at(handle).first, holder);
    EXPECT_EQ(VideoImageDataMgr::getInstance()->count(kRemote), 1);
    EXPECT_EQ(remote->name(), "Remote Person");

    // A second tile of the same participant shares the holder.
    auto second = tile(kRemote, 1);
    ASSERT_TRUE(second->BaseCreate(nullptr));
    EXPECT_EQ(second->frameHolder(), holder);
    EXPECT_NE(second->tileId(), remote->tileId());
    EXPECT_EQ(VideoImageDataMgr::getInstance()->count(kRemote), 2);

    // The first tile leaves while the second still uses the holder: the count goes from 2 to 1 and
    // the holder stays. Only when the second tile leaves does find return null.
    remote->BaseDestroy();
    EXPECT_EQ(remote->renderHandle(), 0);
    EXPECT_EQ(m_container.remote.live.count(handle), 0u);
    // Removing the render is not enough: the callback carries the holder pointer, so the log must
    // also show it being set to null for this handle.
    EXPECT_TRUE(m_container.remote.calls.contains(QString("callback %1 null").arg(handle)));
    EXPECT_EQ(VideoImageDataMgr::getInstance()->count(kRemote), 1);
    second->BaseDestroy();
    EXPECT_EQ(VideoImageDataMgr::getInstance()->find(kRemote), nullptr);
}

TEST_F(VideoTileTest, BindingFailures) {
    auto unknown = tile(999);
    EXPECT_FALSE(unknown->BaseCreate(nullptr));  // no participant record
    // The failure is switched on for the remote manager alone. The local tile further down binds
    // while it is still on, which shows that it does not go through the remote manager.
    m_container.remote.failCreate = true;
    auto remote = tile(kRemote);
    EXPECT_FALSE(remote->BaseCreate(nullptr));
    remote->BaseDestroy();  // the holder acquired before the failure is released
    EXPECT_EQ(VideoImageDataMgr::getInstance()->find(kRemote), nullptr);
    // The local user binds to the local render manager.
    auto local = tile(kTileLocal, 2);
    ASSERT_TRUE(local->BaseCreate(nullptr));
    EXPECT_TRUE(local->isLocal());
    EXPECT_EQ(m_container.local.notifies.size(), 1u);
    local->BaseDestroy();
    // An extended-display tile shares the holder but makes no render.
    m_container.remote.failCreate = false;
    auto extra = tile(kRemote);
    extra->setOnExtendedDisplay(true);
    ASSERT_TRUE(extra->BaseCreate(nullptr));
    // A zero handle here goes with a successful BaseCreate, so the handle alone does not tell
    // whether binding failed.
    EXPECT_EQ(extra->renderHandle(), 0);
    EXPECT_NE(extra->frameHolder(), nullptr);
    extra->BaseDestroy();
}

// In a meeting held on a controlled device the device's camera stands for
// the local user: the local tile binds no frames, the others bind as ever.
TEST_F(VideoTileTest, InADeviceMeetingTheLocalTileBindsNoFrames) {
    // The switch is set before BaseCreate, because binding is where the local tile decides whether
    // to take a holder and a render.
    CVideoUI::setDeviceMeeting(true);
    auto local = tile(kTileLocal);
    ASSERT_TRUE(local->BaseCreate(nullptr));
    EXPECT_TRUE(local->isLocal());
    EXPECT_EQ(nullptr, local->frameHolder());
    EXPECT_TRUE(m_container.local.notifies.empty());
    auto remote = tile(kRemote);
    ASSERT_TRUE(remote->BaseCreate(nullptr));
    EXPECT_NE(nullptr, remote->frameHolder());
    remote->BaseDestroy();
    local->BaseDestroy();
}

TEST_F(VideoTileTest, ReceiveParameterGoesToTheMediaComponentForRemoteUsersOnly) {
    auto remote = tile(kRemote, 3);
    ASSERT_TRUE(remote->BaseCreate(nullptr));
    EXPECT_EQ(remote->SetRecvParam(5), 7);
    // In the logged text 20 is the user, 3 the channel given to tile() and 5 the argument of
    // SetRecvParam.
    EXPECT_EQ(m_container.media.calls.last(), "param 20 2 3 5");
    auto local = tile(kTileLocal);
    ASSERT_TRUE(local->BaseCreate(nullptr));
    // Binding and the remote call may have left entries in the log; once it is emptied, an empty
    // log afterwards proves that the local call added nothing.
    m_container.media.calls.clear();
    EXPECT_EQ(local->SetRecvParam(5), 0);
    EXPECT_TRUE(m_container.media.calls.isEmpty());
    remote->BaseDestroy();
    local->BaseDestroy();
}

TEST_F(VideoTileTest, FramesArriveThroughTheHolderAndShowTheSendersPattern) {
    auto remote = tile(kRemote);
    ASSERT_TRUE(remote->BaseCreate(nullptr));
    remote->resize(320, 180);
    const auto& cb = m_container.remote.callbacks.at(remote->renderHandle());
    std::vector<BYTE> planes(medley::I420Size(640, 360));
    // The three I420 planes lie one after another. Y takes 640 * 360 = 230400 bytes, U starts
    // there and takes 320 * 180 = 57600, so V starts at 288000.
    medley::DrawTestPattern(planes.data(), planes.data() + 640 * 360, planes.data() + 640 * 360 + 320 * 180, 640, 360,
                            kRemote, 9);
    BITMAPINFOHEADER info{};
    info.biWidth = 640;
    info.biHeight = 360;
    info.biCompression = FOURCC_I420;
    cb.second(cb.first, &info, planes.data(), static_cast<DWORD>(planes.size()));
    // The picture reaches the tile through the event loop, which qWaitFor keeps running for up to
    // five seconds. Reading lastImage straight after the callback could find it still null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !remote->lastImage().isNull(); }, 5000));
    const QImage shown = remote->grab().toImage().convertToFormat(QImage::Format_RGB32);
    uint32_t user = 0, frame = 0;
    // The reader takes 32-bit pixels and a row stride counted in pixels, hence the conversion to
    // RGB32 and the division of bytesPerLine by 4.
    ASSERT_TRUE(medley::ReadTestPattern(reinterpret_cast<const uint32_t*>(shown.constBits()), shown.width(),
                                        shown.height(), shown.bytesPerLine() / 4, &user, &frame));
    EXPECT_EQ(user, kRemote);
    EXPECT_EQ(frame, 9u);
    remote->BaseDestroy();
}

TEST_F(VideoTileTest, ACameraThatFailsSaysSoOnItsTileUntilPicturesComeAgain) {
    auto local = tile(kTileLocal);
    ASSERT_TRUE(local->BaseCreate(nullptr));
    local->resize(320, 180);
    const int handle = local->renderHandle();
    // Copied, not referenced: the last part of the test sends this notice after BaseDestroy, when
    // the manager's record can no longer be relied on.
    const GRAIN_NOTIFY n = m_container.local.notifies.at(handle);
    const auto& cb = m_container.local.callbacks.at(handle);
    // Every byte, luma and chroma alike, is 200, which gives one flat bright colour that
    // brightShare can tell from a black background.
    std::vector<BYTE> planes(medley::I420Size(64, 36), 200);
    BITMAPINFOHEADER info{};
    info.biWidth = 64;
    info.biHeight = 36;
    info.biCompression = FOURCC_I420;
    cb.second(cb.first, &info, planes.data(), static_cast<DWORD>(planes.size()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !local->lastImage().isNull(); }, 5000));
    // Gives the share of the tile's pixels with a gray value above 100. The tile has 320 * 180 =
    // 57600 pixels and the frame only 64 * 36 = 2304, about 4 percent, so a share above 0.5 also
    // shows that the small picture is drawn enlarged.
    const auto brightShare = [&] {
        const QImage shown = local->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int bright = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) bright += qGray(shown.pixel(x, y)) > 100;
        return static_cast<double>(bright) / (shown.width() * shown.height());
    };
    EXPECT_GT(brightShare(), 0.5);  // the picture
    EXPECT_TRUE(local->cameraFailureText().isEmpty());

    // The media thread tells of the failure; the tile shows words, not the
    // frozen picture. Other notifications change nothing.
    std::thread([n] { GrainNotify(n, 0, 0); }).join();
    // Lets anything the other thread may have posted run first; without this the text would be
    // empty whether or not the notice was ignored.
    QCoreApplication::processEvents();
    EXPECT_TRUE(local->cameraFailureText().isEmpty());
    std::thread([n] { GrainNotify(n, VIDEO_RENDER_NOTIFY_CAPTURE_FAILED, 0); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !local->cameraFailureText().isEmpty(); }, 5000));
    const double words = brightShare();
    // Above zero means that something is drawn; below 0.2, or 11520 pixels, means that it is not
    // the bright picture, which would fill most of the tile.
    EXPECT_GT(words, 0.0);
    EXPECT_LT(words, 0.2);

    // Pictures again: the words go.
    cb.second(cb.first, &info, planes.data(), static_cast<DWORD>(planes.size()));
    // Waits for the text to clear and not for an image, because lastImage may still hold the
    // earlier picture and would end the wait at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return local->cameraFailureText().isEmpty(); }, 5000));
    EXPECT_GT(brightShare(), 0.5);

    // A notice for a tile already gone reaches nobody.
    local->BaseDestroy();
    // The tile object itself is gone now, while the copied notify still carries its number. The
    // number has to be looked up and not found; the check is that the call and the event loop run
    // through without touching the dead tile.
    local.reset();
    std::thread([n] { GrainNotify(n, VIDEO_RENDER_NOTIFY_CAPTURE_FAILED, 0); }).join();
    QCoreApplication::processEvents();
}

TEST_F(VideoTileTest, FramesFollowTheTileSizeAndKeepTheFramesOwnSizeInTheOverlay) {
    auto t = tile(kRemote);
    ASSERT_TRUE(t->BaseCreate(nullptr));
    t->show();
    // The first number is the frame rate and the second the bit rate, so the overlay reads 30F and
    // 2000000 / 1000 = 2000K in every step.
    m_container.remote.stat = {30, 2000000};
    t->setShowVideoInfo(true);
    const auto& cb = m_container.remote.callbacks.at(t->renderHandle());
    // Sizes of the tile when the frame is converted and when it is shown;
    // a resize between the two draws the older image into the new place.
    struct Step {
        // The image is the frame fitted into the converting size with its shape kept, and not
        // enlarged beyond 1280x720. For 400x400 the width limits: 400 * 720 / 1280 = 225 rows. For
        // 1000x300 the height limits: 300 * 1280 / 720 = 533.3, expected as 534 columns.
        QSize converting, showing, image;
    } steps[] = {
        {{640, 360}, {640, 360}, {640, 360}},     // half the frame
        {{96, 54}, {96, 54}, {96, 54}},           // much smaller than the frame
        {{1600, 900}, {1600, 900}, {1280, 720}},  // larger: the frame's own pixels
        {{400, 400}, {400, 400}, {400, 225}},     // the fitted part of the tile
        {{320, 180}, {1000, 300}, {320, 180}},    // grown while the frame was on its way
        {{1000, 300}, {1000, 300}, {534, 300}},   // the next frame follows
        {{1280, 720}, {160, 90}, {1280, 720}},    // shrunk while on its way
        {{160, 90}, {160, 90}, {160, 90}},
    };
    // The counter is drawn into each frame as its number, so a picture left over from an earlier
    // step would read back wrong.
    uint32_t counter = 0;
    for (const Step& s : steps) {
        ++counter;
        t->resize(s.converting);
        const PatternPlanes frame(1280, 720, kRemote, counter);
        // The key identifies the image's content, so a changed key means a new image has arrived
        // even if its size is the same. It has to be taken before the frame is delivered.
        const qint64 before = t->lastImage().cacheKey();
        cb.second(cb.first, &frame.info, frame.data.data(), static_cast<DWORD>(frame.data.size()));
        // No events run between the delivery and this resize, so the image made for the first size
        // meets a tile of the second. In the fifth step a 320x180 image is shown in a 1000x300
        // tile.
        t->resize(s.showing);
        ASSERT_TRUE(QTest::qWaitFor([&] { return t->lastImage().cacheKey() != before; }, 5000));
        EXPECT_EQ(t->lastImage().size(), s.image) << "step " << counter;
        // The tile keeps the sender's size apart from the size of the converted image, and the
        // overlay shows the former: a 96x54 image still reads 1280x720.
        EXPECT_EQ(t->frameSize(), QSize(1280, 720));
        EXPECT_EQ(t->overlayText(), "2000K 30F/1280x720") << "step " << counter;
        uint32_t user = 0, shown = 0;
        ASSERT_TRUE(ReadShownPattern(t.get(), &user, &shown));
        EXPECT_EQ(user, kRemote) << "step " << counter;
        EXPECT_EQ(shown, counter);
    }
    // Each step waits for its frame to be shown before the next is sent, so the holder has no
    // reason to skip one.
    EXPECT_EQ(t->frameHolder()->droppedCount(), 0u);
    // Unbound, the tile no longer sizes the holder's frames.
    VideoImageData* holder = t->frameHolder();
    auto other = tile(kRemote);
    ASSERT_TRUE(other->BaseCreate(nullptr));
    other->show();
    other->resize(64, 36);
    // Both tiles share the holder. The first was left at 160x90 by the last step and the second is
    // 64x36, so frames are converted for the larger need; once the first unbinds, only 64x36
    // counts. The holder pointer stays valid because the second tile still holds it.
    EXPECT_EQ(holder->convertSize(1280, 720), QSize(160, 90));
    t->BaseDestroy();
    EXPECT_EQ(holder->convertSize(1280, 720), QSize(64, 36));
    other->BaseDestroy();
}

TEST_F(VideoTileTest, PaintsTheFrameOneToOneAndBlackAroundIt) {
    // The tile paints all of itself: drawn over red, nothing red may remain.
    auto t = tile(kRemote);
    auto render = [&t] {
        QImage canvas(t->size(), QImage::Format_RGB32);
        canvas.fill(Qt::red);
        t->render(&canvas);
        return canvas;
    };
    t->resize(400, 400);
    const QImage unbound = render();
    for (const QPoint p : {QPoint(0, 0), QPoint(200, 200), QPoint(399, 399)})
        EXPECT_EQ(unbound.pixel(p), qRgb(0, 0, 0));
    ASSERT_TRUE(t->BaseCreate(nullptr));
    const QImage noFrame = render();
    EXPECT_EQ(noFrame.pixel(200, 200), qRgb(0, 0, 0));
    const auto& cb = m_container.remote.callbacks.at(t->renderHandle());
    const PatternPlanes frame(1280, 720, kRemote, 3);
    cb.second(cb.first, &frame.info, frame.data.data(), static_cast<DWORD>(frame.data.size()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t->lastImage().isNull(); }, 5000));
    ASSERT_EQ(t->lastImage().size(), QSize(400, 225));
    const QImage shown = render();
    // The image is 225 rows high in a tile of 400, so 175 rows are left over. Half of that,
    // rounded down, is 87 above, which leaves 88 below.
    const QRect fitted(0, 87, 400, 225);
    // Differences are counted and checked once, since a check per pixel could print up to 160000
    // failures.
    int wrong = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            // Inside the fitted area the tile's row is moved up by 87 to find the image's row.
            // Exact equality means the pixels are copied without scaling or smoothing.
            const QRgb expected = fitted.contains(x, y) ? t->lastImage().pixel(x, y - fitted.y()) : qRgb(0, 0, 0);
            if (shown.pixel(x, y) != expected) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    t->BaseDestroy();
}

// Two limits are at work: a name up to 92 pixels wide is shown whole, and a wider one is cut to
// the longest beginning of at most 79 pixels, followed by three dots.
TEST(VideoTileName, ElidesAt92PixelsToAtMost79) {
    QFont font("Arial");
    font.setPointSize(12);
    const QFontMetrics m(font);
    // Names of exactly 92 and 93 pixels, searched among narrow and wide letters.
    QString exact92, exact93;
    // Widths depend on the installed font, so the boundary names are searched for and not written
    // down. Up to 19 wide letters are combined with up to 59 narrow ones, and the first match for
    // each width is kept.
    for (int wide = 0; wide < 20 && (exact92.isEmpty() || exact93.isEmpty()); ++wide)
        for (int narrow = 0; narrow < 60; ++narrow) {
            const QString s = QString(wide, 'W') + QString(narrow, 'i');
            const int w = m.horizontalAdvance(s);
            if (w == 92 && exact92.isEmpty()) exact92 = s;
            if (w == 93 && exact93.isEmpty()) exact93 = s;
        }
    ASSERT_FALSE(exact92.isEmpty());
    ASSERT_FALSE(exact93.isEmpty());
    // The null string at the end has width 0 and must come back unchanged.
    const QString names[] = {
        exact92, exact93, "Ann", QString(40, 'x'), QString::fromUtf8("张三李四王五赵六钱七孙八周九吴十"), QString()};
    for (const QString& name : names) {
        const QString shown = CVideoUI::elideName(name);
        if (m.horizontalAdvance(name) <= 92) {
            EXPECT_EQ(shown, name);
            continue;
        }
        ASSERT_TRUE(shown.endsWith("...")) << name.toStdString();
        const QString head = shown.chopped(3);
        EXPECT_TRUE(name.startsWith(head));
        EXPECT_LE(m.horizontalAdvance(head), 79) << name.toStdString();
        // One more character would pass 79 pixels, so the cut is as late as it can be. The count
        // is in UTF-16 units, which works because each character in these names is a single unit.
        EXPECT_GT(m.horizontalAdvance(name.left(head.size() + 1)), 79) << name.toStdString();
    }
    EXPECT_EQ(CVideoUI::elideName(exact92), exact92);
    EXPECT_NE(CVideoUI::elideName(exact93), exact93);
}

TEST_F(VideoTileTest, OverlayTextTimerAndLocalFrameRate) {
    qint64 now = 5000000;
    // The clock is static and this lambda refers to the local variable now, so it is taken out
    // again at the end of the test, before now goes out of scope.
    CVideoUI::setMsClock([&] { return now; });
    struct Case {
        DWORD user;
        // The bit rate is divided by 1000 and the rest dropped: 1234567 shows as 1234K and 999 as
        // 0K.
        VIDEO_RENDER_STAT stat;
        QSize image;
        const char* text;
    } cases[] = {{kRemote, {25, 1234567}, {640, 360}, "1234K 25F/640x360"},
                 {kRemote, {0, 999}, {0, 0}, "0K 0F/0x0"},
                 {kRemote, {30, 2000000}, {1280, 720}, "2000K 30F/1280x720"}};
    for (const Case& c : cases) {
        auto t = tile(c.user);
        ASSERT_TRUE(t->BaseCreate(nullptr));
        m_container.remote.stat = c.stat;
        // The statistics are already there, but with the switch off there is neither text nor a
        // running timer.
        EXPECT_TRUE(t->overlayText().isEmpty());
        EXPECT_FALSE(t->timerActive());
        t->setShowVideoInfo(true);
        EXPECT_TRUE(t->timerActive());
        // For the case with an empty size no image is delivered, and the overlay shows 0x0.
        if (!c.image.isEmpty()) t->slotUpdateImage(QImage(c.image, QImage::Format_RGB32));
        EXPECT_EQ(t->overlayText(), c.text);
        t->setShowVideoInfo(false);
        EXPECT_FALSE(t->timerActive());
        t->BaseDestroy();
    }
    // The local user's rate is counted by the tile itself.
    auto local = tile(kTileLocal);
    ASSERT_TRUE(local->BaseCreate(nullptr));
    // The manager's 99 must not appear: the overlay expects 3F from the three images below, while
    // 64K still comes from this record.
    m_container.local.stat = {99, 64000};
    local->setShowVideoInfo(true);
    for (int i = 0; i < 3; ++i) local->slotUpdateImage(QImage(16, 16, QImage::Format_RGB32));
    // Half a second after the three images they all lie within the last second, so the tick gives
    // 3. The next tick comes 1500 ms after them and gives 0.
    now += 500;
    local->timerTick();
    EXPECT_EQ(local->localFrameRate(), 3);
    EXPECT_EQ(local->overlayText(), "64K 3F/16x16");
    now += 1000;
    local->timerTick();
    EXPECT_EQ(local->localFrameRate(), 0);  // nothing during the last second
    local->setShowVideoInfo(false);
    // This image is only 100 ms old at the next tick and would give a rate of 1 if it were
    // counted.
    local->slotUpdateImage(QImage(16, 16, QImage::Format_RGB32));
    now += 100;
    local->timerTick();
    EXPECT_EQ(local->localFrameRate(), 0);  // switches off: no longer measured
    local->BaseDestroy();
    CVideoUI::setMsClock(nullptr);
}

TEST_F(VideoTileTest, MenuSwitchesEmitAndTheAudioSwitchMovesTheLabel) {
    auto t = tile(kRemote);
    ASSERT_TRUE(t->BaseCreate(nullptr));
    t->resize(300, 200);
    t->show();
    // The label's place is worked out here, before x0 is read, so that x0 is a settled position to
    // compare with.
    t->updateRenderRect();
    const int x0 = t->nameLabel()->x();
    QSignalSpy video(t.get(), &CVideoUI::sigShowVideoInfo);
    QSignalSpy audio(t.get(), &CVideoUI::sigShowAudioInfo);
    const QList<QAction*> actions = t->contextMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(t->contextMenu()->objectName(), "videoContextMenu");
    // The second action is the audio switch and the first the video switch. Turning audio on moves
    // the name label 10 pixels to the right and is enough by itself to start the timer.
    actions[1]->trigger();
    EXPECT_EQ(audio.count(), 1);
    EXPECT_TRUE(audio.at(0).at(0).toBool());
    EXPECT_EQ(t->nameLabel()->x(), x0 + 10);
    EXPECT_TRUE(t->timerActive());
    actions[0]->trigger();
    EXPECT_EQ(video.count(), 1);
    // Audio goes off while video is still on, then video too. Only with both off must the timer
    // have stopped, and the label is back at x0.
    actions[1]->trigger();
    actions[0]->trigger();
    EXPECT_EQ(t->nameLabel()->x(), x0);
    EXPECT_FALSE(t->timerActive());
    t->BaseDestroy();
}

}  // namespace
