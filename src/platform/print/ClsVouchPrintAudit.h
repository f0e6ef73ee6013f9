#pragma once
// The print audit of bill cards: before a document of a card is printed it
// checks that the operator may print the card's documents and records the
// print. It refuses whatever it cannot check.
#include <QString>
#include <functional>

namespace arap {
class Db;
}

namespace arap::print {

class ClsVouchPrintAudit {
public:
    // May the operator print documents of the card?
    using RightCheck = std::function<bool(const QString& userId, const QString& cardNum)>;

    // The account session the prints are recorded in, the side and the
    // right check. Without a check every print is refused.
    void init(Db& session, const QString& sysId, RightCheck check);

    // The card number of the documents audited next.
    QString vouchNum;

    // True when the document may be printed; the print is then recorded.
    // False when it is refused; refusal() says why. Errors of the session
    // are thrown.
    bool printAudit(const QString& key, const QString& userId);
    QString refusal() const { return m_refusal; }

    // How often the document of the card has been printed.
    int printCount(const QString& key) const;

private:
    Db* m_db = nullptr;
    QString m_sysId;
    RightCheck m_check;
    QString m_refusal;
};

}  // namespace arap::print
