// Received chat through the chat display: the first line of the input is the
// sender's live-user name, the second the receiver's, the third the font
// family, the rest the message text. Whatever arrives, the rendered HTML
// holds no markup but the header's own tags and pictures of known
// emoticons, and the chat log's entry keeps its two line breaks only.
#include <QApplication>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

#include "database/cvelmoradb.h"
#include "panels/vlemotiongrid.h"
#include "tools/cchatdisplayer.h"
#include "tools/chathtml.h"

namespace {

constexpr size_t kMaxInput = 1 << 14;

VLEmotionGrid* g_grid = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int qtArgc = 1;
    static char name[] = "fuzz_chat_render";
    static char* qtArgv[] = {name, nullptr};
    static QApplication* app = new QApplication(qtArgc, qtArgv);
    (void)app;
    // The emoticons come from the shipped table when it is beside the
    // program; without it every token shows as its code.
    CVelmoraDb::getInstance()->open();
    g_grid = new VLEmotionGrid;
    g_grid->loadEmotions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const QStringList parts =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)).split(QLatin1Char('\n'));
    const QString srcName = parts.value(0);
    const QString dstName = parts.value(1);
    const QString family = parts.value(2);
    const QString msg = parts.mid(3).join(QLatin1Char('\n'));
    if (msg.isEmpty()) return 0;
    QFont font(family);
    font.setPointSize(10);
    // A display of its own per input: a finding then depends on its input
    // alone, and an input that keeps what it made (a growing document) does
    // not send every later one through the leak check.
    CChatDisplayer display;
    display.setEmotionHandler([](QString text) { return g_grid->tokensToHtml(text); });
    display.recvMessage(9, 10, QColor(0x33, 0x33, 0x33), msg, 77, srcName, 78, dstName, font);
    const QString html = display.records().back().html;

    static const QRegularExpression allowed(
        QStringLiteral("<span style=\"[^\"<>]*\">|</span>|<br>|<font color='Lime'><a href='[0-9 ]*'>|</a></font>|"
                       "<img src=\":/emotion/image/expression/[a-z]+\\.gif\" />"));
    QString rest = html;
    rest.remove(allowed);
    if (rest.contains(QLatin1Char('<')) || rest.contains(QLatin1Char('>'))) std::abort();
    // Every picture is a known emoticon's.
    static const QRegularExpression img(QStringLiteral("<img src=\"([^\"]*)\" />"));
    for (auto it = img.globalMatch(html); it.hasNext();) {
        if (g_grid->imageToToken(it.next().captured(1)).isEmpty()) std::abort();
    }
    // The log entry: the header's and the body's line breaks only.
    const QString log = ChatHtml::logText(html);
    if (log.count(QLatin1Char('\n')) != 2 || log.count(QLatin1Char('\r')) != 2) std::abort();
    return 0;
}
