// VLEmotionGrid: the grid of chat emoticons (9 columns of 36 pixels) and the
// two forms an emoticon takes: a picture in documents, a token "/:E", one
// digit n, "(", the upper-case code, ")" on the wire (n is the code's length
// plus 2; the code is the picture's base name).
//
// Thread: the UI thread.
#pragma once

#include <QStyleOptionViewItem>
#include <QTableWidget>

#include "shell/ilanguagechangelistener.h"

class VLEmotionGridPrivate;

class VLEmotionGrid : public QTableWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit VLEmotionGrid(QWidget* parent = nullptr);
    ~VLEmotionGrid() override;

    // Fills the grid once from the emoticon table's group "default"; a
    // failed read leaves it empty and a later call tries again.
    void loadEmotions();
    bool isLoaded() const;
    // -1 for an invalid index or a cell without an emoticon.
    int emotionIdAt(const QModelIndex& index) const;
    // The token of a known picture path, else "".
    QString imageToToken(const QString& path) const;
    // Every token of `text` replaced by its picture (known codes) or by its
    // lower-case code.
    QString tokensToHtml(const QString& text) const;
    static QString tokenCode(const QString& token);
    QString codeToImageHtml(const QString& code) const;
    // The tooltip of an emoticon id (201 to 235), "" for others.
    static QString tooltipFor(int id);

    void onLanguageChanged() override;

protected:
    QStyleOptionViewItem viewOptions() const override;

private:
    VLEmotionGridPrivate* d;
};
