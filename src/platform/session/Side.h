#pragma once
// The side a module runs on: receivables or payables. Engine state holds
// the enum; the text form ("AR"/"AP") appears only where it is stored or
// shown: cFlag values, claim and command ids, captions, settings.
#include <QString>
#include <QStringView>
#include <optional>

namespace arap {

enum class Side { AR, AP };

// "AR" / "AP".
inline QString sideText(Side side) { return side == Side::AP ? QStringLiteral("AP") : QStringLiteral("AR"); }
// The side's letter in document types and invoice flags: "R" / "P".
inline QString sideLetter(Side side) { return side == Side::AP ? QStringLiteral("P") : QStringLiteral("R"); }
// The side of a stored or typed text ("AR"/"AP", any case, blanks around);
// none for anything else.
inline std::optional<Side> sideFromText(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.compare(QLatin1String("AP"), Qt::CaseInsensitive) == 0) return Side::AP;
    if (t.compare(QLatin1String("AR"), Qt::CaseInsensitive) == 0) return Side::AR;
    return std::nullopt;
}
// The side of a text, receivables unless it names payables: the module's
// long-standing reading of a side id.
inline Side sideOf(QStringView text) { return sideFromText(text).value_or(Side::AR); }

}  // namespace arap
