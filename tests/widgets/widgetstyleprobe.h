// A style that counts how often it polishes and unpolishes widgets, to see
// whether a style-state change applied the style again.
#pragma once

#include <QProxyStyle>
#include <QStyleFactory>

class PolishCountingStyle : public QProxyStyle {
public:
    PolishCountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
    void polish(QWidget* widget) override {
        ++polished;
        QProxyStyle::polish(widget);
    }
    void unpolish(QWidget* widget) override {
        ++unpolished;
        QProxyStyle::unpolish(widget);
    }
    void reset() { polished = unpolished = 0; }

    int polished = 0;
    int unpolished = 0;
};
