#pragma once
// What careless and malicious callers type and send, the one list every
// service that stores a typed text or number is tried with: SQL and markup
// metacharacters, wildcards, NUL and other control characters, ten
// thousand characters, invalid UTF-8 as Qt decodes it, numbers no column
// holds and a date that does not exist.
#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

namespace arap::test {

struct HostileValue {
    const char* label;
    QString text;
};

inline const QList<HostileValue>& HostileTexts()
{
    static const QList<HostileValue> texts{
        {"quote injection", QStringLiteral("' OR '1'='1")},
        {"statement injection", QStringLiteral("x'; DROP TABLE code; --")},
        {"comment and semicolon", QStringLiteral("a;--b/*c*/")},
        {"wildcards", QStringLiteral("%_%")},
        {"markup", QStringLiteral("<b>&amp;]]></b>")},
        {"NUL inside", QStringLiteral("甲") + QChar(0) + QStringLiteral("乙")},
        {"tab and newline", QStringLiteral("a\tb\nc")},
        {"ten thousand characters", QString(10000, QLatin1Char('x'))},
        {"invalid UTF-8", QString::fromUtf8(QByteArray("\xff\xfe\xc3(", 4))},
        {"only spaces", QStringLiteral("   ")},
    };
    return texts;
}

// Texts of numbers and dates no accountant means.
inline const QList<HostileValue>& HostileNumbers()
{
    static const QList<HostileValue> numbers{
        {"five decimals", QStringLiteral("12.34567")},
        {"1e20", QStringLiteral("1e20")},
        {"beyond 64 bits", QStringLiteral("922337203685477.5807")},
        {"NaN", QStringLiteral("NaN")},
        {"infinity", QStringLiteral("inf")},
        {"negative", QStringLiteral("-7.2")},
        {"group separators", QStringLiteral("1,000")},
        {"hexadecimal", QStringLiteral("0x10")},
        {"a date that does not exist", QStringLiteral("2025-02-30")},
        {"quote injection", QStringLiteral("1' OR '1'='1")},
    };
    return numbers;
}

}  // namespace arap::test
