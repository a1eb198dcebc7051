/*
 * Fills a table with emoticon pictures and converts between picture paths, wire tokens and HTML.
 * The private class reads the emoticons and makes one cell widget for each, recording on the way
 * the cell's id and the pairing of path and code. Those maps serve the later lookups: until
 * loadEmotions has succeeded, no path yields a token and a code comes back as plain text. Tooltips
 * come from a fixed id table through the language manager and are set again when the language
 * changes.
 */
#include "panels/vlemotiongrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPixmap>

#include "database/emotiontable.h"
#include "shell/cvllanguagemanager.h"

class VLEmotionGridPrivate {
public:
    explicit VLEmotionGridPrivate(VLEmotionGrid* owner) : owner(owner) {}

    void loadEmotions();
    QWidget* makeCell(const EmotionInfo& info);
    static QString codeOfPath(const QString& path);

    VLEmotionGrid* owner;
    bool loaded = false;
    // Keys are the cell widgets, which the table owns once they are placed; the ids serve
    // emotionIdAt and the tooltip refresh.
    QMap<QWidget*, int> cellIds;
    // Keys are lower case, as both codeOfPath and tokenCode produce them; the lookup is exact.
    QMap<QString, QString> codeToPath;
    QMap<QString, QString> pathToCode;
    const QString tokenPrefix = QStringLiteral("/:E");
};

namespace {

struct Tip {
    int id;
    const char* key;
    const char* text;
};

// Ids map to a language key and a UTF-8 fallback text; tooltipFor searches by id, so the order
// does not matter.
const Tip kTips[] = {
    {201, "VL10017", "NO"},   {202, "VL10019", "OK"},   {203, "VL10073", "举手"}, {204, "VL10127", "偷笑"},
    {205, "VL10143", "再见"}, {206, "VL10165", "发呆"}, {207, "VL10183", "咖啡"}, {208, "VL10184", "哭"},
    {209, "VL10185", "囧"},   {210, "VL10187", "坏笑"}, {211, "VL10192", "大笑"}, {212, "VL10220", "强"},
    {213, "VL10228", "得意"}, {214, "VL10229", "微笑"}, {215, "VL10230", "心动"}, {216, "VL10231", "心碎"},
    {217, "VL10258", "握手"}, {218, "VL10277", "无语"}, {219, "VL10297", "晕"},   {220, "VL10324", "汗"},
    {221, "VL10337", "淡定"}, {222, "VL10344", "猪头"}, {223, "VL10345", "生气"}, {224, "VL10366", "疑问"},
    {225, "VL10412", "色"},   {226, "VL10413", "花"},   {227, "VL10414", "苦闷"}, {228, "VL10418", "衰"},
    {229, "VL10462", "调皮"}, {230, "VL10496", "酒杯"}, {231, "VL10502", "闭嘴"}, {232, "VL10505", "难过"},
    {233, "VL10515", "饭"},   {234, "VL10516", "骷髅"}, {235, "VL10521", "鼓掌"},
};

}  // namespace

// The lower-case base name: for ":/e/Smile.png" the dot is at 9 and the slash before it at 3, so 5
// characters from 4 give "smile". Without a dot, or a slash before it, the result is empty.
QString VLEmotionGridPrivate::codeOfPath(const QString& path) {
    const int dot = path.lastIndexOf(u'.');
    if (dot < 0) return QString();
    const int slash = path.lastIndexOf(u'/', dot);
    if (slash < 0) return QString();
    return path.mid(slash + 1, dot - slash - 1).toLower();
}

// Returns a cell without a parent; setCellWidget in loadEmotions hands it to the table. If two
// pictures share a base name, the later one wins in codeToPath, while pathToCode keeps both.
QWidget* VLEmotionGridPrivate::makeCell(const EmotionInfo& info) {
    auto* cell = new QWidget;
    auto* label = new QLabel(cell);
    label->setMaximumSize(30, 30);
    label->setScaledContents(true);
    label->setPixmap(QPixmap(info.qrc_path));
    cell->setToolTip(VLEmotionGrid::tooltipFor(info.id));
    cellIds.insert(cell, info.id);
    auto* layout = new QHBoxLayout(cell);
    layout->addWidget(label);
    layout->setAlignment(Qt::AlignCenter);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString code = codeOfPath(info.qrc_path);
    codeToPath.insert(code, info.qrc_path);
    pathToCode.insert(info.qrc_path, code);
    return cell;
}

void VLEmotionGridPrivate::loadEmotions() {
    if (loaded) return;
    QList<EmotionInfo> emotions;
    // A failed read returns before the table or the flag is touched, which is what makes a later
    // retry possible.
    if (!EmotionTable::getInstance()->loadGroup(QStringLiteral("default"), emotions, false)) return;
    owner->setEditTriggers(QAbstractItemView::NoEditTriggers);
    owner->verticalHeader()->hide();
    owner->horizontalHeader()->hide();
    owner->setColumnCount(9);
    for (int c = 0; c < 9; ++c) owner->setColumnWidth(c, 36);
    int column = 0;
    for (int k = 0; k < emotions.size(); ++k) {
        // A new row starts at every ninth emoticon: k = 20 falls in the row added at k = 18, row
        // 2, column 2.
        if (k % 9 == 0) {
            owner->insertRow(owner->rowCount());
            owner->setRowHeight(owner->rowCount() - 1, 36);
            column = 0;
        }
        owner->setCellWidget(owner->rowCount() - 1, column, makeCell(emotions.at(k)));
        ++column;
    }
    loaded = true;
}

VLEmotionGrid::VLEmotionGrid(QWidget* parent) : QTableWidget(parent), d(new VLEmotionGridPrivate(this)) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
    CVLLanguageManager::getInstance()->addListener(this);
}

VLEmotionGrid::~VLEmotionGrid() {
    // Unregistered before d is deleted, since onLanguageChanged reads d.
    CVLLanguageManager::getInstance()->removeListener(this);
    delete d;
}

void VLEmotionGrid::loadEmotions() { d->loadEmotions(); }
bool VLEmotionGrid::isLoaded() const { return d->loaded; }

int VLEmotionGrid::emotionIdAt(const QModelIndex& index) const {
    if (!index.isValid()) return -1;
    // The last row may be partly filled; its remaining positions have no widget.
    QWidget* cell = cellWidget(index.row(), index.column());
    if (!cell) return -1;
    return d->cellIds.value(cell, -1);
}

QString VLEmotionGrid::imageToToken(const QString& path) const {
    const auto it = d->pathToCode.constFind(path);
    if (it == d->pathToCode.constEnd()) return QString();
    const QString code = it.value().toUpper();
    // The number counts the code and its two brackets: "smile" gives "/:E7(SMILE)".
    return d->tokenPrefix + QString::number(code.size() + 2) + QStringLiteral("(") + code + QStringLiteral(")");
}

QString VLEmotionGrid::tokenCode(const QString& token) {
    const int b = token.indexOf(u'(');
    const int e = token.lastIndexOf(u')');
    const int from = b + 1;
    // In "/:E7(SMILE)" the brackets are at 4 and 10, so 5 characters from 5 remain. With no ")"
    // after the "(" the length is -1, which makes mid take the rest; with no "(" the text is taken
    // from its start.
    const int length = e < from ? -1 : e - from;
    return token.mid(from, length).toLower();
}

QString VLEmotionGrid::codeToImageHtml(const QString& code) const {
    const auto it = d->codeToPath.constFind(code);
    if (it == d->codeToPath.constEnd()) return code;
    return QStringLiteral("<img src=\"%1\" />").arg(it.value());
}

QString VLEmotionGrid::tokensToHtml(const QString& text) const {
    QString t = text;
    int pos = 0;
    for (;;) {
        const int c = t.indexOf(d->tokenPrefix, pos);
        if (c < 0) return t;
        const QChar digit = c + 3 < t.size() ? t.at(c + 3) : QChar();
        const int n = (digit >= u'0' && digit <= u'9') ? digit.unicode() - u'0' : 0;
        // Prefix and digit take 4 characters, the digit counts the rest: 7 + 4 = 11 for
        // "/:E7(SMILE)". Without a digit the span is just 4.
        int length = n + 4;
        // A span never ends inside a surrogate pair: it takes the whole pair.
        if (c + length < t.size() && t.at(c + length - 1).isHighSurrogate() && t.at(c + length).isLowSurrogate())
            ++length;
        const QString token = t.mid(c, length);
        const QString replacement = codeToImageHtml(tokenCode(token));
        // The token's own size is used because mid stops at the end of the text, where the token
        // may be shorter than length.
        t.replace(c, token.size(), replacement);
        // The scan resumes at the replacement, not after it, so a prefix formed with the text that
        // follows is found too. An unknown token comes back in lower case and no longer matches
        // the upper-case E, so the loop moves on.
        pos = c;
    }
}

QString VLEmotionGrid::tooltipFor(int id) {
    for (const Tip& tip : kTips) {
        if (tip.id == id)
            return CVLLanguageManager::getInstance()->text(QLatin1String(tip.key), QString::fromUtf8(tip.text));
    }
    return QString();
}

void VLEmotionGrid::onLanguageChanged() {
    // Tooltips are stored in the cells as finished text, so each must be set again; before loading
    // there are none.
    for (auto it = d->cellIds.constBegin(); it != d->cellIds.constEnd(); ++it)
        it.key()->setToolTip(tooltipFor(it.value()));
}

QStyleOptionViewItem VLEmotionGrid::viewOptions() const {
    QStyleOptionViewItem option = QTableWidget::viewOptions();
    option.decorationAlignment = Qt::AlignCenter;
    option.decorationPosition = QStyleOptionViewItem::Top;
    return option;
}
