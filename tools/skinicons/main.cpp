// velmora-skinicons: draws the client's pictures from one table.
//
//   velmora-skinicons TABLE FONT.ttf CODEPOINTS OUTDIR QRC
//
// Each row of TABLE names one picture (resource path, glyph, colour, size,
// background, state); the tool draws it at 1x and at 2x ("@2x" before the
// suffix) into OUTDIR under its resource path and writes QRC, a Qt resource
// file that lists every picture under its path. Glyphs come from the Material
// Design icon font (FONT), looked up by name in CODEPOINTS (the "name": hex
// lines of the icon font's SCSS variables). Pictures named ".gif" are written
// as GIF (the emoticons), the others through QImage by their suffix.
//
// Runs on the build machine only; never ships with the client.
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>
#include <QVector>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>

namespace {

struct Row {
    QString path;        // resource path without the leading ":/"
    QString glyph;       // icon name, "-", or a drawn kind ("line:N", "dash:N", "swatch", "text:T", "lockup:T")
    QColor colour;       // glyph colour
    QSize size;          // picture size at 1x
    qreal glyphPx = 0;   // glyph size at 1x
    QString background;  // "none", "circle:#c", "round:#c", "fill:#c", "pill:#c", "ring:#c", "vgrad:#a:#b"
    QString state;       // "normal", "hot", "push", "off"
    // Line number in the table, kept so that an error found while drawing can still point to its
    // row.
    int line = 0;
};

// Ends the process with code 1, so callers need no error path of their own. Pictures written
// before the failure stay on disk.
[[noreturn]] void fail(const QString& message) {
    std::fprintf(stderr, "velmora-skinicons: %s\n", qPrintable(message));
    std::exit(1);
}

// row.line must be set before the call, as the error message uses it. Any form QColor reads is
// accepted, such as #rrggbb or a colour name.
QColor parseColour(const QString& text, const Row& row) {
    const QColor c(text);
    if (!c.isValid()) fail(QStringLiteral("line %1: bad colour %2").arg(row.line).arg(text));
    return c;
}

// Checks the columns' form, the glyph colour, size and state while reading, before anything is
// drawn. Glyph names and backgrounds are checked only when the row is drawn.
QVector<Row> readTable(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) fail(QStringLiteral("cannot read ") + fileName);
    QVector<Row> rows;
    QString folder;
    int number = 0;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // "24x20/18.5" gives width 24, height 20 and glyph size 18.5; the part from the slash on may
    // be left out.
    static const QRegularExpression sizeRe(QStringLiteral("^(\\d+)x(\\d+)(?:/(\\d+(?:\\.\\d+)?))?$"));
    while (!in.atEnd()) {
        // Blank and comment lines are counted too, so the number matches the line in the table
        // file.
        ++number;
        const QString text = in.readLine().trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#'))) continue;
        // Any run of white space separates columns, so no column can contain a space itself.
        const QStringList f = text.split(spaces);
        // The folder holds for the rows that follow, until the next @dir line.
        if (f.at(0) == QLatin1String("@dir")) {
            if (f.size() != 2) fail(QStringLiteral("line %1: @dir takes one folder").arg(number));
            folder = f.at(1);
            continue;
        }
        if (f.size() != 6) fail(QStringLiteral("line %1: six columns expected").arg(number));
        Row row;
        row.line = number;
        // After "@dir icons", "a.png" becomes "icons/a.png", while a name with a slash of its own
        // is taken as it stands.
        row.path = f.at(0).contains(QLatin1Char('/')) ? f.at(0) : folder + QLatin1Char('/') + f.at(0);
        // The path is later joined to the output folder, so anything with two dots in a row is
        // refused, even inside a file name.
        if (row.path.contains(QLatin1String(".."))) fail(QStringLiteral("line %1: path leaves its folder").arg(number));
        row.glyph = f.at(1);
        row.colour = parseColour(f.at(2), row);
        const QRegularExpressionMatch m = sizeRe.match(f.at(3));
        if (!m.hasMatch()) fail(QStringLiteral("line %1: size is WxH or WxH/G").arg(number));
        row.size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        // isEmpty catches a zero side, and also a number too large for toInt, which returns 0 for
        // it.
        if (row.size.isEmpty() || row.size.width() > 2000 || row.size.height() > 2000)
            fail(QStringLiteral("line %1: size out of range").arg(number));
        // Without an explicit size the glyph takes 0.6 of the shorter side: a 40x24 picture gets
        // 14.4.
        row.glyphPx =
            m.captured(3).isEmpty() ? std::min(row.size.width(), row.size.height()) * 0.6 : m.captured(3).toDouble();
        row.background = f.at(4);
        row.state = f.at(5);
        static const QStringList states = {QStringLiteral("normal"), QStringLiteral("hot"), QStringLiteral("push"),
                                           QStringLiteral("off")};
        if (!states.contains(row.state)) fail(QStringLiteral("line %1: unknown state %2").arg(number).arg(row.state));
        rows.append(row);
    }
    return rows;
}

// Collects each quoted name followed by a colon and a hex number, wherever it stands in the text:
// "abc": f1a2 maps abc to 0xF1A2. If a name occurs twice, the later value wins.
QHash<QString, uint> readCodepoints(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) fail(QStringLiteral("cannot read ") + fileName);
    QHash<QString, uint> codes;
    static const QRegularExpression re(QStringLiteral("\"([a-z0-9_]+)\"\\s*:\\s*([0-9a-fA-F]+)"));
    auto it = re.globalMatch(QString::fromUtf8(file.readAll()));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        codes.insert(m.captured(1), m.captured(2).toUInt(nullptr, 16));
    }
    if (codes.isEmpty()) fail(QStringLiteral("no code points in ") + fileName);
    return codes;
}

// Draws one row in layers: background, then the tint of a hot or pushed state, then the glyph. It
// keeps only the font file name and the code points; the icon font is loaded anew for each icon,
// at the size needed.
class Painter {
public:
    Painter(const QString& fontFile, QHash<QString, uint> codes) : m_fontFile(fontFile), m_codes(std::move(codes)) {}

    // The image has size * scale pixels and the painter is scaled to match, so the drawing code
    // below works in 1x units: a 24x24 row at scale 2 fills 48x48 pixels.
    QImage draw(const Row& row, int scale) {
        QImage image(row.size * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        const QRectF box(QPointF(0, 0), QSizeF(row.size));
        // Set before anything is drawn, so that the background fades together with the glyph.
        if (row.state == QLatin1String("off")) p.setOpacity(0.4);
        drawBackground(p, row, box);
        QColor colour = row.colour;
        if (row.state == QLatin1String("hot") || row.state == QLatin1String("push")) {
            QColor tint = colour;
            // The tint is the glyph colour at low alpha, about 16% for hot and 28% for push. It
            // lies over the background and under the glyph.
            tint.setAlpha(row.state == QLatin1String("hot") ? 40 : 72);
            const qreal d = std::min(box.width(), box.height());
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawRoundedRect(QRectF(box.center() - QPointF(d / 2, d / 2), QSizeF(d, d)), d * 0.2, d * 0.2);
            // Hot brightens the glyph by 15%; push divides its brightness by 1.2.
            colour = row.state == QLatin1String("hot") ? colour.lighter(115) : colour.darker(120);
        }
        drawGlyph(p, row, box, colour, scale);
        // Ends painting explicitly, so the image is no longer being painted on when it is
        // returned.
        p.end();
        return image;
    }

private:
    // The text is split at colons into a kind and its colours. The plain brush set here serves
    // most shapes; ring and vgrad replace it.
    void drawBackground(QPainter& p, const Row& row, const QRectF& box) {
        const QStringList parts = row.background.split(QLatin1Char(':'));
        const QString kind = parts.at(0);
        // Must come before the size check, because "none" has no colour part.
        if (kind == QLatin1String("none")) return;
        if (parts.size() < 2) fail(QStringLiteral("line %1: background needs a colour").arg(row.line));
        const QColor c = parseColour(parts.at(1), row);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const qreal d = std::min(box.width(), box.height());
        if (kind == QLatin1String("circle")) {
            p.drawEllipse(QRectF(box.center() - QPointF(d / 2, d / 2), QSizeF(d, d)));
        } else if (kind == QLatin1String("ring")) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(c, 1.5));
            // The pen straddles the outline, so the ellipse is drawn smaller: in a 24 box it is 22
            // wide, and the 1.5 stroke brings it to 23.5, still inside.
            p.drawEllipse(QRectF(box.center() - QPointF(d / 2 - 1, d / 2 - 1), QSizeF(d - 2, d - 2)));
        } else if (kind == QLatin1String("round")) {
            p.drawRoundedRect(box, d * 0.18, d * 0.18);
        } else if (kind == QLatin1String("pill")) {
            // A radius of half the height turns the ends of a wide box into half circles.
            p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        } else if (kind == QLatin1String("fill")) {
            p.drawRect(box);
        } else if (kind == QLatin1String("vgrad")) {
            if (parts.size() != 3) fail(QStringLiteral("line %1: vgrad takes two colours").arg(row.line));
            QLinearGradient g(box.topLeft(), box.bottomLeft());
            g.setColorAt(0, c);
            g.setColorAt(1, parseColour(parts.at(2), row));
            p.setBrush(g);
            p.drawRect(box);
        } else {
            fail(QStringLiteral("line %1: unknown background %2").arg(row.line).arg(kind));
        }
    }

    void drawIcon(QPainter& p, const Row& row, const QString& name, const QRectF& area, const QColor& colour,
                  int scale) {
        const auto code = m_codes.constFind(name);
        if (code == m_codes.cend()) fail(QStringLiteral("line %1: no glyph named %2").arg(row.line).arg(name));
        const qreal px = std::min(area.width(), area.height());
        // The font is loaded at the device size so that hinting fits the pixels.
        QRawFont font(m_fontFile, px * scale);
        if (!font.isValid()) fail(QStringLiteral("cannot load ") + m_fontFile);
        // fromUcs4 also handles code points above 0xFFFF, which take two QChars but must still
        // give one glyph. Index 0 is the font's missing-glyph sign.
        const QVector<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&*code, 1));
        if (glyphs.size() != 1 || glyphs.at(0) == 0)
            fail(QStringLiteral("line %1: glyph %2 missing from the font").arg(row.line).arg(name));
        QPainterPath path = font.pathForGlyph(glyphs.at(0));
        // The icons sit on a square em box whose top is the ascent.
        path.translate(0, font.ascent());
        p.save();
        // Moves to the top left corner of the centred icon square while units are still 1x; after
        // the scaling below, the same offset would mean device pixels.
        p.translate(area.center() - QPointF(px / 2, px / 2));
        // The path is already in device pixels and the painter enlarges by scale, so this cancels
        // it. An 18-unit icon at scale 2 is loaded at 36, becomes 18 units here and covers 36
        // pixels.
        p.scale(1.0 / scale, 1.0 / scale);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(path);
        p.restore();
    }

    void drawText(QPainter& p, const QString& text, const QRectF& area, qreal px, const QColor& colour, int flags) {
        QFont font(QStringLiteral("Noto Sans"));
        // setPixelSize needs a positive value, so a size that rounds to 0 becomes 1.
        font.setPixelSize(std::max(1, qRound(px)));
        font.setBold(true);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(area, flags, text);
    }

    // The drawn kinds are tried first; whatever matches none of them is taken as the name of an
    // icon.
    void drawGlyph(QPainter& p, const Row& row, const QRectF& box, const QColor& colour, int scale) {
        const QString& g = row.glyph;
        // A square of side glyphPx around the centre of the picture; it may be larger than the box
        // if the table says so.
        const QRectF area(box.center() - QPointF(row.glyphPx / 2, row.glyphPx / 2), QSizeF(row.glyphPx, row.glyphPx));
        if (g == QLatin1String("-")) return;
        if (g.startsWith(QLatin1String("line:")) || g.startsWith(QLatin1String("dash:"))) {
            // Both prefixes are five characters long. Text that is not a number gives 0, which the
            // range check refuses.
            const int n = g.mid(5).toInt();
            const bool dash = g.startsWith(QLatin1String("dash:"));
            if (n < 1 || n > (dash ? 5 : 8)) fail(QStringLiteral("line %1: bad %2").arg(row.line).arg(g));
            // For "line:N" N is the width, for "dash:N" it is a Qt pen style from 1 (solid) to 5
            // (dash dot dot), drawn 2 wide.
            QPen pen(colour, dash ? 2 : n, dash ? static_cast<Qt::PenStyle>(n) : Qt::SolidLine, Qt::FlatCap);
            p.setPen(pen);
            const qreal y = box.center().y();
            // Leaves a tenth of the width free on each side: from 4 to 36 in a picture 40 wide.
            p.drawLine(QPointF(box.width() * 0.1, y), QPointF(box.width() * 0.9, y));
            return;
        }
        if (g == QLatin1String("swatch")) {
            p.setPen(QPen(QColor(255, 255, 255, 200), 1));
            p.setBrush(colour);
            // The half-unit inset keeps the 1-wide border within the area.
            p.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
            return;
        }
        if (g.startsWith(QLatin1String("text:"))) {
            // Underscores stand for spaces, which the table's columns cannot hold.
            drawText(p, g.mid(5).replace(QLatin1Char('_'), QLatin1Char(' ')), box, row.glyphPx, colour,
                     Qt::AlignCenter);
            return;
        }
        if (g.startsWith(QLatin1String("lockup:"))) {
            // The product mark: the camera sign on a rounded square, the name beside it.
            const qreal d = box.height();
            // The square takes the full height. At height 50 the icon is inset by 9 on each side
            // and is 32 wide, and the name starts at 60.
            const QRectF mark(box.left(), box.top(), d, d);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawRoundedRect(mark, d * 0.22, d * 0.22);
            drawIcon(p, row, QStringLiteral("videocam"), mark.adjusted(d * 0.18, d * 0.18, -d * 0.18, -d * 0.18),
                     Qt::white, scale);
            drawText(p, g.mid(7), box.adjusted(d + d * 0.2, 0, 0, 0), row.glyphPx, colour,
                     Qt::AlignLeft | Qt::AlignVCenter);
            return;
        }
        drawIcon(p, row, g, area, colour, scale);
    }

    QString m_fontFile;
    QHash<QString, uint> m_codes;
};

// ---- GIF (89a, one frame, one transparent colour) ----

void putWord(QByteArray& out, int v) {
    // GIF stores 16-bit numbers low byte first: 300 becomes 0x2C, 0x01.
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// LZW with variable code width, as GIF wants it.
QByteArray lzw(const QByteArray& indexes, int minCodeSize) {
    // With 8-bit indexes, 256 is the clear code and 257 the end code, so the first free code is
    // 258 and codes start 9 bits wide.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    // Maps a known run (its code) and the index after it to the code of the longer run.
    std::map<std::pair<int, int>, int> table;
    int next = end + 1;
    int width = minCodeSize + 1;
    QByteArray bytes;
    quint32 acc = 0;
    int bits = 0;
    auto put = [&](int code) {
        // Codes are packed from the lowest bit up. At most 7 bits wait here when a code of up to
        // 12 bits is added, so 32 bits are enough.
        acc |= quint32(code) << bits;
        bits += width;
        while (bits >= 8) {
            bytes.append(char(acc & 0xff));
            acc >>= 8;
            bits -= 8;
        }
    };
    put(clear);
    // -1 means that no run has begun; the first index starts one without writing a code.
    int prefix = -1;
    for (char ch : indexes) {
        const int c = static_cast<unsigned char>(ch);
        if (prefix < 0) {
            prefix = c;
            continue;
        }
        const auto found = table.find({prefix, c});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        // The run cannot grow by c, so its code is written, and the run with c added is entered
        // for later use.
        put(prefix);
        if (next < 4096) {
            table[{prefix, c}] = next++;
            // A decoder enters each run one code later than this encoder, so the width grows only
            // after code 512 is given out (next is 513), not when 511 is.
            if (next > (1 << width) && width < 12) ++width;
        } else {
            // All 4096 codes are used up. The clear code must go out at the old width, before the
            // width is reset, because the decoder still reads at that width.
            put(clear);
            table.clear();
            next = end + 1;
            width = minCodeSize + 1;
        }
        prefix = c;
    }
    // Writes the last open run; empty input has none and yields just the clear and end codes.
    if (prefix >= 0) put(prefix);
    put(end);
    // The last partial byte is filled up with zero bits.
    if (bits > 0) bytes.append(char(acc & 0xff));
    // Sub-blocks of at most 255 bytes.
    QByteArray out;
    // Each block starts with its length: 600 bytes become blocks of 255, 255 and 90. The zero
    // length after the loop ends the data.
    for (int i = 0; i < bytes.size(); i += 255) {
        const int n = std::min(255, int(bytes.size()) - i);
        out.append(char(n));
        out.append(bytes.mid(i, n));
    }
    out.append(char(0));
    return out;
}

// Half-transparent edges are laid on white (the chat's background); the 255
// most used colours form the palette, index 0 is transparent.
QByteArray encodeGif(const QImage& source) {
    // Removes the premultiplication, as the mixing below needs the plain colour values.
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width();
    const int h = img.height();
    QVector<QRgb> pixels(w * h);
    QMap<QRgb, int> counts;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb c = img.pixel(x, y);
            const int a = qAlpha(c);
            // 0 marks a transparent pixel. It cannot clash with a colour, since qRgb sets the
            // alpha to 255 and even black is 0xFF000000.
            QRgb out = 0;
            if (a >= 48) {
                // Black at alpha 128 becomes 255 * 127 / 255 = 127, a middle grey. Pixels below
                // alpha 48 are dropped instead of mixed.
                auto mix = [a](int v) { return (v * a + 255 * (255 - a)) / 255; };
                out = qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)));
                counts[out]++;
            }
            pixels[y * w + x] = out;
        }
    }
    QVector<QPair<int, QRgb>> byUse;
    // Negative counts make the ascending sort put the most used colours first; equal counts are
    // ordered by colour value, so the same picture gives the same palette.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) byUse.append({-it.value(), it.key()});
    std::sort(byUse.begin(), byUse.end());
    QVector<QRgb> palette(256, qRgb(255, 255, 255));
    const int used = std::min(255, int(byUse.size()));
    // Shifted by one, because index 0 is kept for transparent pixels.
    for (int i = 0; i < used; ++i) palette[i + 1] = byUse.at(i).second;
    // Remembers the index found for each colour, so the palette is searched once per distinct
    // colour and not once per pixel.
    QHash<QRgb, int> nearest;
    QByteArray indexes(w * h, 0);
    for (int i = 0; i < w * h; ++i) {
        const QRgb c = pixels.at(i);
        if (c == 0) continue;
        auto hit = nearest.constFind(c);
        if (hit == nearest.cend()) {
            int best = 1;
            int bestDistance = INT_MAX;
            for (int k = 1; k <= used; ++k) {
                const QRgb q = palette.at(k);
                const int d = (qRed(q) - qRed(c)) * (qRed(q) - qRed(c)) +
                              (qGreen(q) - qGreen(c)) * (qGreen(q) - qGreen(c)) +
                              (qBlue(q) - qBlue(c)) * (qBlue(q) - qBlue(c));
                // A colour that is in the palette has distance 0 and so maps to itself; only
                // colours beyond the 255 most used are changed.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = k;
                }
            }
            hit = nearest.insert(c, best);
        }
        // Indexes above 127 may turn negative as char; lzw reads them back through unsigned char.
        indexes[i] = char(hit.value());
    }
    QByteArray out("GIF89a");
    putWord(out, w);
    putWord(out, h);
    out.append(char(0xF7));  // global colour table of 256 entries
    out.append(char(0));
    out.append(char(0));
    for (QRgb c : palette) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // Graphic control extension: colour 0 is transparent.
    out.append(QByteArray("\x21\xF9\x04\x01\x00\x00\x00\x00", 8));
    // Image descriptor: one frame at 0,0 that covers the whole picture and has no colour table of
    // its own.
    out.append(char(0x2C));
    putWord(out, 0);
    putWord(out, 0);
    putWord(out, w);
    putWord(out, h);
    out.append(char(0));
    // The minimum code size, which must equal the one passed to lzw.
    out.append(char(8));
    out.append(lzw(indexes, 8));
    out.append(char(0x3B));
    return out;
}

QString scaledName(const QString& path, int scale) {
    if (scale == 1) return path;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return path.left(dot) + QStringLiteral("@%1x").arg(scale) + path.mid(dot);
}

// Writes only when the content differs, so that an unchanged picture keeps its time.
void writeIfChanged(const QString& fileName, const QByteArray& data) {
    QFile old(fileName);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == data) return;
    old.close();
    // QSaveFile does not create folders, so the path is made first.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile out(fileName);
    // The data goes to a temporary file that takes the final name only in commit, so a failed
    // write leaves the old file in place.
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        fail(QStringLiteral("cannot write ") + fileName);
}

QByteArray encode(const QImage& image, const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Qt's image writers do not cover GIF, so it has its own encoder.
    if (suffix == QLatin1String("gif")) return encodeGif(image);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImage out = image;
    // These are written without transparency; clear pixels are laid on white, where they could
    // otherwise come out black.
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("bmp")) {
        out = QImage(image.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        p.drawImage(0, 0, image);
    }
    // A buffer has no file name to tell the format, so the suffix is passed as the format name.
    if (!out.save(&buffer, suffix.toLatin1().constData())) fail(QStringLiteral("cannot encode ") + path);
    return data;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: velmora-skinicons TABLE FONT.ttf CODEPOINTS OUTDIR QRC\n");
        return 2;
    }
    // Must be set before QGuiApplication is constructed, which picks the platform plugin; no
    // display is needed then. The application object must exist before fonts are used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QVector<Row> rows = readTable(QString::fromLocal8Bit(argv[1]));
    Painter painter(QString::fromLocal8Bit(argv[2]), readCodepoints(QString::fromLocal8Bit(argv[3])));
    const QDir outDir(QString::fromLocal8Bit(argv[4]));
    QSet<QString> seen;
    QString qrc = QStringLiteral("<RCC>\n  <qresource prefix=\"/\">\n");
    for (const Row& row : rows) {
        // Two rows with one path would overwrite each other's picture and list it twice in the
        // resource file.
        if (seen.contains(row.path)) fail(QStringLiteral("line %1: %2 named twice").arg(row.line).arg(row.path));
        seen.insert(row.path);
        for (int scale : {1, 2}) {
            const QString name = scaledName(row.path, scale);
            // Each scale is drawn from scratch and not enlarged, so the 2x picture has real
            // detail. encode uses the path only for its suffix and its error message.
            writeIfChanged(outDir.filePath(name), encode(painter.draw(row, scale), row.path));
            // The alias is the path the client asks for, the element's text the file on disk.
            // Passing both to one arg call keeps a percent sign in the name from being taken as a
            // placeholder.
            qrc += QStringLiteral("    <file alias=\"%1\">%2</file>\n").arg(name, outDir.filePath(name));
        }
    }
    qrc += QStringLiteral("  </qresource>\n</RCC>\n");
    // Written last, so that the pictures it lists are already on disk.
    writeIfChanged(QString::fromLocal8Bit(argv[5]), qrc.toUtf8());
    // Counts table rows; each one stands for two files.
    std::printf("velmora-skinicons: %d pictures\n", int(rows.size()));
    return 0;
}
