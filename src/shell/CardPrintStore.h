#pragma once
// The card layer's source of card printing: the print template of a card
// number (the first one the operator may use, the default first) and the
// texts of a stored document, formatted by the template's field types.
// The other-document cards ("AR04", "AP04") read Ap_Vouch and Ap_Vouchs;
// the cards of other documents add their readers.
#include "shell/CardPrintSource.h"

#include <QHash>
#include <QString>
#include <functional>

namespace arap {

class Db;

// A stored document's raw values (as the rowsets carry them).
struct CardValues {
    QHash<QString, QString> head;  // by lower-case key
    QList<QHash<QString, QString>> body;
};

class CardPrintStore : public CardPrintSource {
public:
    // Reads the document of the key on the account connection; nothing
    // when there is none.
    using Reader = std::function<std::optional<CardValues>(Db& db, const QString& cardNum, const QString& key)>;

    CardPrintStore();
    void setReader(const QString& cardNum, Reader reader);

    std::optional<CardPrintTemplate> printTemplate(const QString& cardNum) override;
    std::optional<CardPrintData> cardData(const QString& cardNum, const QString& key) override;
    // Designing needs the bill design window (CardTemplatePrint).
    bool designTemplate(const QString& cardNum) override;

    // The print template the card number prints with for the operator: 0
    // when there is none.
    static int printTemplateId(const QString& cardNum);

private:
    QHash<QString, Reader> m_readers;  // by upper-case card number
};

// The other documents of the side of the card number ("AR04" / "AP04"),
// by cLink.
std::optional<CardValues> ReadOtherDocument(Db& db, const QString& cardNum, const QString& key);
// The receipts and payments of the side of the card number ("AR_R",
// "AR_P", "AP_R", "AP_P"), by iID, with the names the card shows.
std::optional<CardValues> ReadCloseBill(Db& db, const QString& cardNum, const QString& key);

}  // namespace arap
