// The address editor fed keys, pastes and clicks: each input byte is one
// step (below); after every step each chip's text stands at its place in the
// document, the chips are in order, and no address is held twice.
//   0x01 Left, 0x02 Right, 0x03 Backspace, 0x04 Return, 0x05 ";",
//   0x06 paste of the text up to the next 0x00, 0x07 click at the position
//   of the next byte, 0x08 Delete, 0x09 Ctrl+V (clipboard), any other byte a
//   typed character.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>

#include "invite/emailinputtextedit.h"

namespace {

constexpr size_t kMaxInput = 1 << 12;

void key(EMailInputTextEdit& edit, int code, Qt::KeyboardModifiers mods = Qt::NoModifier,
         const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, code, mods, text);
    QApplication::sendEvent(&edit, &press);
}

void check(const EMailInputTextEdit& edit) {
    // The document's own characters: toPlainText() turns U+00A0 into a space.
    const QString doc = edit.document()->toRawText();
    int previousNext = 0;
    QSet<QString> seen;
    for (const auto& chip : edit.chips()) {
        if (chip.start < previousNext || chip.end != chip.next - 1 ||
            doc.mid(chip.start, chip.next - chip.start) != chip.text || seen.contains(chip.address)) {
            std::abort();
        }
        seen.insert(chip.address);
        previousNext = chip.next;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int qtArgc = 1;
    static char name[] = "fuzz_email_chip_editor";
    static char* qtArgv[] = {name, nullptr};
    static QApplication* app = new QApplication(qtArgc, qtArgv);
    (void)app;

    EMailInputTextEdit edit;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        switch (b) {
            case 0x01:
                key(edit, Qt::Key_Left);
                break;
            case 0x02:
                key(edit, Qt::Key_Right);
                break;
            case 0x03:
                key(edit, Qt::Key_Backspace);
                break;
            case 0x04:
                key(edit, Qt::Key_Return);
                break;
            case 0x05:
                key(edit, Qt::Key_Semicolon, Qt::NoModifier, QStringLiteral(";"));
                break;
            case 0x06: {
                size_t end = i + 1;
                while (end < size && data[end] != 0) ++end;
                edit.pasteAddresses(
                    QString::fromUtf8(reinterpret_cast<const char*>(data + i + 1), static_cast<int>(end - i - 1)));
                i = end;
                break;
            }
            case 0x07:
                if (i + 1 < size) {
                    const int position = data[++i] % (edit.document()->characterCount());
                    if (!edit.selectChipAt(position)) {
                        QTextCursor cursor = edit.textCursor();
                        if (position == edit.document()->characterCount() - 1) {
                            cursor.setPosition(position);
                            edit.setTextCursor(cursor);
                        }
                    }
                }
                break;
            case 0x08:
                key(edit, Qt::Key_Delete);
                break;
            case 0x09:
                QApplication::clipboard()->setText(QStringLiteral("ann@x.org, bob@y.org"));
                key(edit, Qt::Key_V, Qt::ControlModifier);
                break;
            default: {
                const QChar c = QChar::fromLatin1(static_cast<char>(b));
                key(edit, c.toUpper().unicode(), Qt::NoModifier, QString(c));
                break;
            }
        }
        check(edit);
    }
    return 0;
}
