#pragma once
// The rates of different-currency verification: every currency involved
// meets the others in a middle currency, with a rate to it and a rate to
// the local currency, and an allowed difference (the tolerance, in the
// middle currency) within which totals may disagree.
#include "platform/db/Money.h"

#include <QString>
#include <vector>

namespace arap {

// Number and source of the error a currency without a rate raises.
inline constexpr int kMidRateError = 50005;

class MidRates {
public:
    virtual ~MidRates() = default;

    // The middle currency's name.
    virtual QString middleCurrency() const = 0;
    // The rate of a currency to the middle currency (toMiddle) or to the
    // local currency; raises kMidRateError for a currency without rates.
    virtual double GetMidRate(const QString& currency, bool toMiddle) const = 0;
    // An amount of the currency in the middle currency (toward), or a
    // middle-currency amount back in the currency, to four decimals.
    // Raises on a missing rate or a division by a rate of 0.
    virtual Money ToMidAmount(Money amount, const QString& currency, bool toward) const = 0;
    // The local amount of an amount of the currency, to two decimals; a
    // local rate of 0 gives 0.
    virtual Money ToLocalByMidRate(Money amount, const QString& currency) const = 0;
    // The allowed difference as stored; rules compare with its magnitude.
    virtual Money tolerance() const = 0;
};

// Rates held as a table, in the order they were loaded: the window loads
// it from the middle-currency table, tests fill it by hand. A currency's
// multiply flag (bCal) comes with its row; the local currency converts
// with the middle currency's flag.
class MidRateTable : public MidRates {
public:
    struct Entry {
        QString currency;
        double toMiddle = 0;
        double toLocal = 0;
        bool multiplies = false;  // bCal: local (or middle) = amount x rate
    };

    MidRateTable(QString middle, QString local, Money tolerance, std::vector<Entry> entries);

    QString middleCurrency() const override { return m_middle; }
    double GetMidRate(const QString& currency, bool toMiddle) const override;
    Money ToMidAmount(Money amount, const QString& currency, bool toward) const override;
    Money ToLocalByMidRate(Money amount, const QString& currency) const override;
    Money tolerance() const override { return m_tolerance; }

private:
    const Entry& entry(const QString& currency) const;
    bool multiplies(const QString& currency) const;

    QString m_middle;
    QString m_local;
    Money m_tolerance;
    std::vector<Entry> m_entries;
};

}  // namespace arap
