/*
 * Loads a JSON object of named style maps and publishes one of them to QML as the current style.
 * The constructor reads the built-in table, and loadTable picks the style that the "default" entry
 * names. Later changeStyle looks up another map in the same table and passes it to setStyles,
 * which stores and announces it. The instance exists between createInstance and destroyInstance;
 * outside that span getInstance returns null.
 */
#include "shell/qmlcontrolsstyle.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <memory>

#include "shell/logcategories.h"

namespace {
std::unique_ptr<qmlControlsStyle>& instance() {
    static std::unique_ptr<qmlControlsStyle> p;
    return p;
}
}  // namespace

qmlControlsStyle::qmlControlsStyle(QObject* parent) : QObject(parent) { loadTable(defaultTablePath()); }

qmlControlsStyle::~qmlControlsStyle() = default;

qmlControlsStyle* qmlControlsStyle::createInstance() {
    // A second call returns the existing object, so the table is not read again.
    if (!instance()) instance().reset(new qmlControlsStyle);
    return instance().get();
}

qmlControlsStyle* qmlControlsStyle::getInstance() { return instance().get(); }

void qmlControlsStyle::destroyInstance() { instance().reset(); }

QString qmlControlsStyle::defaultTablePath() { return QStringLiteral(":/VlQml/VlQml/StyleCfg/qmlControlsStyles.txt"); }

bool qmlControlsStyle::loadTable(const QString& path) {
    if (path.isEmpty() || !QFile::exists(path)) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcShell) << "path = " << path << " open failed.";
        return false;
    }
    const QByteArray text = file.readAll();
    file.close();

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;

    // Replaces the whole table, with no merging. The checks above come first so that a refused
    // text leaves the members untouched.
    m_allStyles = doc.object().toVariantMap();
    m_defaultStyle = m_allStyles.value(QStringLiteral("default")).toString();
    // If the default name has no entry, value() yields an invalid variant and an empty map is
    // announced.
    setStyles(m_allStyles.value(m_defaultStyle).toMap());
    qCDebug(lcShell) << "m_strDefaultStyle=" << m_defaultStyle;
    qCDebug(lcShell) << "ParseCtrStyle succ";
    return true;
}

QVariantMap qmlControlsStyle::styles() const { return m_styles; }

void qmlControlsStyle::setStyles(const QVariantMap& varStyle) {
    // Copying a map onto itself is a no-op; the announcement is not.
    m_styles = varStyle;
    emit stylesChanged(m_styles);
}

void qmlControlsStyle::changeStyle(QString strStyle) {
    const auto it = m_allStyles.constFind(strStyle);
    if (it == m_allStyles.constEnd()) return;
    const QVariantMap style = it.value().toMap();
    // An entry that is not a map, such as the "default" string, converts to an empty map, so the
    // current style stays.
    if (style.isEmpty()) return;
    setStyles(style);
}

void qmlControlsStyle::resetStyle() { changeStyle(m_defaultStyle); }

QStringList qmlControlsStyle::getStyleTypeList() {
    // Keys come sorted, and "default" is among them when the table has it.
    const QStringList keys = m_allStyles.keys();
    qCDebug(lcShell) << keys;
    return keys;
}
