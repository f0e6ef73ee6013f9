#pragma once
// The document kinds as data: one row per document type code, saying which
// family serves it, where its documents are stored, where their open
// amounts are kept, which card shows them and how the posting engine loads
// them. Every "which kind is this" question is a look-up here; a new kind
// is one row (and its service), see docs/architecture.md.
#include "platform/docsvc/DocKinds.h"
#include "platform/docsvc/DocRows.h"
#include "platform/session/Session.h"

#include <QList>
#include <QString>
#include <optional>

namespace arap {

enum class DocFamily {
    OtherDocument,       // other receivable and payable documents, Ap_Vouch
    SalesInvoice,        // SaleBillVouch
    PurchaseInvoice,     // PurBillVouch
    OutsourcingInvoice,  // OM_PurBillVouch
    ReceiptPayment,      // Ap_CloseBill
    ContractSettlement,  // kept by the contract service
    Note,                // notes and note processings
};

// The sides a kind belongs to.
enum class KindSides { Receivables, Payables, Both };

// How the posting engine loads one pick of the kind.
enum class PostingLoader { None, Invoice, OtherDocument, CloseLine, ContractRows };

// Where the open amount of a document lives. Head: one open amount per
// document. Line: per line; `settledStored` lines keep what was settled,
// the open amount being the line's amount less it.
enum class OpenLevel { None, Head, Line };

struct OpenColumns {
    OpenLevel level = OpenLevel::None;
    QString amount, amountF;  // the whole amount, local and foreign
    QString open, openF;      // the open (or settled) amount, local and foreign
    bool settledStored = false;
    bool inDate = false;      // the line carries dInDate, stamped on the payables side
    QString quantity, openQuantity;  // head level: the quantity and its open part
};

// The card a kind opens in: window, card number (after the system id when
// `afterSysId`), and the service's kind word or blue/red voucher types.
struct KindCard {
    QString window;
    QString cardNum;
    bool afterSysId = false;
    QString openingWindow;
    QString openingCardNum;

    // The card number on a side's system id ("AR", "AP").
    QString number(const QString& sysId) const { return afterSysId ? sysId + cardNum : cardNum; }
    QString openingNumber(const QString& sysId) const { return afterSysId ? sysId + openingCardNum : openingCardNum; }
};

struct DocKind {
    QString code;         // the type code; with `prefix` every code beginning with it
    QString name;         // the fixed name of an invoice type
    bool offered = false; // invoices: one of the two kinds the chooser offers and openings are entered in
    bool prefix = false;
    DocFamily family = DocFamily::OtherDocument;
    int kindNumber = 0;   // the number GetVouchKind answers
    KindSides sides = KindSides::Both;
    std::optional<Side> ownOf;   // receipts and payments: the side whose own collection it is

    // Storage; no head table for kinds the document services do not store.
    std::optional<DocTable> head, lines;
    QString headKey, lineKey;        // keys; lines link to the head by headKey
    QString typeColumn, numberColumn, versionColumn, checkerColumn;
    QString sideColumn;              // cFlag: the side a row of the table belongs to
    QString redColumn;               // the red (negative) flag of invoices
    QString currencyColumn, payCodeColumn;
    QString dateColumn, dueColumn, partnerColumn, departmentColumn, personColumn;
    OpenColumns open;

    KindCard card;
    QString billWord;            // purchase and outsourcing kinds: the service's kind word
    int blueVoucherType = -1;    // sales kinds: the service's voucher type of blue and red
    int redVoucherType = -1;
    int serviceKind = 0;         // purchase services: 4 purchase, 6 outsourcing
    QString signFamily;          // the audit entries' family name (Sign_<family>)
    PostingLoader loader = PostingLoader::None;

    bool isInvoice() const
    {
        return family == DocFamily::SalesInvoice || family == DocFamily::PurchaseInvoice
               || family == DocFamily::OutsourcingInvoice;
    }
    bool onSide(Side s) const
    {
        return sides == KindSides::Both || (sides == KindSides::Receivables) == (s == Side::AR);
    }
    // The statement head's table name ("" when the kind has none).
    QString headTableName() const { return head ? tableName(*head) : QString(); }
    QString lineTableName() const { return lines ? tableName(*lines) : QString(); }
};

// Every kind, in type-code order of its families.
const QList<DocKind>& docKinds();
// The kind of a type code; null for none.
const DocKind* docKind(const QString& typeCode);
// The first row of a family (the table holds every family).
const DocKind& familyKind(DocFamily family);
// The family of a type code.
std::optional<DocFamily> familyOf(const QString& typeCode);
bool isFamily(const QString& typeCode, DocFamily family);
// The exact type codes of the families (prefix rows not included), in
// table order.
QStringList typeCodes(std::initializer_list<DocFamily> families);
// The invoice type of a fixed type name ("其他票据" reads as "其他收据"),
// the side's own where both sides have one by that name; null for none.
const DocKind* invoiceKindOfName(const QString& name, Side side);
// The kind of the sales voucher type a sales card carries (blue or red).
const DocKind* kindOfSalesVoucherType(int voucherType, bool* blue = nullptr);
// The kinds whose open amounts are kept in the table pair of a family
// head, one per table (the first row of each).
QList<const DocKind*> openAmountKinds();

// The side's own receipt or payment type: the receipt ("48") on the
// receivables side, the payment ("49") on the payables side.
QString ownReceiptType(Side side);
// The other type of the receipt and payment pair.
QString otherReceiptType(const QString& type);

// The kind number of a document or processing type code (0 for none).
int GetVouchKind(const QString& typeCode);

}  // namespace arap
