// A regular-expression validator that explains a rejected input with a tool
// tip under the line edit it validates (its parent). UI thread.
#pragma once

#include <QRegExpValidator>
#include <QString>

class RegExpValidatorWithTips : public QRegExpValidator {
    Q_OBJECT

public:
    RegExpValidatorWithTips(const QRegExp& regexp, QObject* parent = nullptr);

    void setTips(const QString& tips);
    State validate(QString& input, int& pos) const override;

private:
    QString m_tips;
};
