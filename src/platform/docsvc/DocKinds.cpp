/*
 * Builds the table of document kinds once, on first use, and answers look-ups over it. One builder
 * per family fills a row, makeKinds puts the rows in order, and docKinds keeps the finished list
 * until the program ends, so the row pointers handed out by the look-ups stay valid. Several
 * look-ups take the first row that fits, which makes the order of the rows part of their answer. A
 * code or name that fits no row yields null, an empty text or 0, depending on the look-up.
 */
#include "platform/docsvc/DocKinds.h"

#include <QHash>

namespace arap {

namespace {

// Where a kind's documents are stored: tables, keys, and the head's type,
// number, version and checker columns.
void stored(DocKind& k, DocTable head, DocTable lines, const char* headKey, const char* lineKey, const char* type,
            const char* number, const char* checker)
{
    // Setting head is what marks a kind as stored: rows that skip this helper keep it empty, get
    // "" from headTableName and are passed over by openAmountKinds.
    k.head = head;
    k.lines = lines;
    k.headKey = QLatin1String(headKey);
    k.lineKey = QLatin1String(lineKey);
    k.typeColumn = QLatin1String(type);
    k.numberColumn = QLatin1String(number);
    k.versionColumn = QStringLiteral("Zorvts");
    k.checkerColumn = QLatin1String(checker);
}

// The head's columns a selection of open items reads.
void described(DocKind& k, const char* currency, const char* date, const char* due, const char* partner,
               const char* department, const char* person)
{
    k.currencyColumn = QLatin1String(currency);
    k.dateColumn = QLatin1String(date);
    k.dueColumn = QLatin1String(due);
    k.partnerColumn = QLatin1String(partner);
    k.departmentColumn = QLatin1String(department);
    k.personColumn = QLatin1String(person);
}

// The letter is a prefix, not a whole code: "R" serves any code beginning with R that has no exact
// row of its own.
DocKind otherDocument(const char* letter, int kindNumber, KindSides sides)
{
    DocKind k;
    k.code = QLatin1String(letter);
    k.prefix = true;
    k.family = DocFamily::OtherDocument;
    k.kindNumber = kindNumber;
    k.sides = sides;
    stored(k, DocTable::OtherHead, DocTable::OtherLines, "Auto_ID", "Auto_ID", "cVouchType", "cVouchID", "cCheckMan");
    k.sideColumn = QStringLiteral("cFlag");
    k.payCodeColumn = QStringLiteral("cPayCode");
    described(k, "cexch_name", "dVouchDate", "cAccountPDate", "cDwCode", "cDeptCode", "cPerson");
    // Filled by position, so the order must follow the members of OpenColumns. The first false
    // says that iRAmount holds the open amount itself, not what was settled.
    k.open = {OpenLevel::Head,
              QStringLiteral("iAmount"),
              QStringLiteral("iAmount_f"),
              QStringLiteral("iRAmount"),
              QStringLiteral("iRAmount_f"),
              false,
              false,
              QStringLiteral("iAmount_s"),
              QStringLiteral("iRAmount_s")};
    // Built when first asked, maybe while other units are still starting:
    // no constant of this file's own may be used here.
    k.card = {QStringLiteral("frmVouchLr"), QStringLiteral("04"), true, QStringLiteral("frmQcVouch"), QStringLiteral("04")};
    k.signFamily = QStringLiteral("ApVouch");
    k.loader = PostingLoader::OtherDocument;
    return k;
}

// The blue voucher type also steers the row: 0 makes it the special invoice, and 0 or 2 makes it
// an offered one.
DocKind salesInvoice(const char* code, const char* name, const char* cardNum, int blue, int red)
{
    DocKind k;
    k.code = QLatin1String(code);
    k.name = QString::fromUtf8(name);
    k.family = DocFamily::SalesInvoice;
    k.kindNumber = 1;
    k.sides = KindSides::Receivables;
    stored(k, DocTable::SaleHead, DocTable::SaleLines, "SBVID", "AutoID", "cVouchType", "cSBVCode", "cVerifier");
    k.redColumn = QStringLiteral("bReturnFlag");
    k.payCodeColumn = QStringLiteral("cPayCode");
    described(k, "cexch_name", "dDate", "cAccountPDate", "cCusCode", "cDepCode", "cPersonCode");
    // The first flag, true, marks iMoneySum as the settled part: a line with iNatSum 100 and
    // iMoneySum 30 is still open for 70.
    k.open = {OpenLevel::Line, QStringLiteral("iNatSum"), QStringLiteral("iSum"), QStringLiteral("iMoneySum"),
              QStringLiteral("iExchSum"), true, false};
    // The opening card of the special invoice has its own number.
    const bool special = blue == 0;
    k.card = {QStringLiteral("frmBill"), QLatin1String(cardNum), false, QStringLiteral("frmQcBill"),
              special ? QStringLiteral("BS02") : QStringLiteral("BS01")};
    k.offered = blue == 0 || blue == 2;
    k.blueVoucherType = blue;
    k.redVoucherType = red;
    k.signFamily = QStringLiteral("SaleBill");
    k.loader = PostingLoader::Invoice;
    return k;
}

// Purchase and outsourcing invoices share their column names; the outsourcing flag switches the
// family, the table pair, the kind number and the service kind.
DocKind purchaseInvoice(const char* code, const char* name, bool outsourcing, const char* cardNum, const char* word,
                        bool special)
{
    DocKind k;
    k.code = QLatin1String(code);
    k.name = QString::fromUtf8(name);
    k.family = outsourcing ? DocFamily::OutsourcingInvoice : DocFamily::PurchaseInvoice;
    k.kindNumber = outsourcing ? 9 : 2;
    k.sides = KindSides::Payables;
    stored(k, outsourcing ? DocTable::OmHead : DocTable::PurHead, outsourcing ? DocTable::OmLines : DocTable::PurLines,
           "PBVID", "ID", "cPBVBillType", "cPBVCode", "cPBVVerifier");
    k.redColumn = QStringLiteral("bNegative");
    k.payCodeColumn = QStringLiteral("cPayCode");
    described(k, "cExch_Name", "dPBVDate", "cAccountPDate", "cUnitCode", "cDepCode", "cPersonCode");
    // Settled amounts are stored here as on sales lines; the second true adds that these lines
    // carry dInDate.
    k.open = {OpenLevel::Line, QStringLiteral("iSum"), QStringLiteral("iOriSum"), QStringLiteral("iTotal"),
              QStringLiteral("iOriTotal"), true, true};
    k.card = {QStringLiteral("frmBillPur"), QLatin1String(cardNum), false, QStringLiteral("frmBillPur"),
              special ? QStringLiteral("BP02") : QStringLiteral("BP01")};
    k.billWord = QLatin1String(word);
    // Holds for "01" and "02" alone. The code is compared because "03" to "06" are not special
    // either, and outsourcing kinds are never offered.
    k.offered = !outsourcing && (special || k.code == QLatin1String("02"));
    k.serviceKind = outsourcing ? 6 : 4;
    k.signFamily = QStringLiteral("PurBill");
    k.loader = PostingLoader::Invoice;
    return k;
}

// sides keeps its default of Both, so onSide accepts the kind on either side; ownOf alone tells
// whose own type it is.
DocKind receiptPayment(const char* code, int kindNumber, const char* cardNum, Side own)
{
    DocKind k;
    k.code = QLatin1String(code);
    k.ownOf = own;
    k.family = DocFamily::ReceiptPayment;
    k.kindNumber = kindNumber;
    stored(k, DocTable::CloseHead, DocTable::CloseLines, "iID", "ID", "cVouchType", "cVouchID", "cCheckMan");
    k.sideColumn = QStringLiteral("cFlag");
    // The document date is given twice because it serves as the due date too.
    described(k, "cexch_name", "dVouchDate", "dVouchDate", "cDwCode", "cDeptCode", "cPerson");
    k.open = {OpenLevel::Line, QStringLiteral("iAmt"), QStringLiteral("iAmt_f"), QStringLiteral("iRAmt"),
              QStringLiteral("iRAmt_f"), false, false};
    // The number follows the system id: "_R" becomes "AR_R" on one side and "AP_R" on the other,
    // for the opening card as well.
    k.card = {QStringLiteral("frmCloseLr"), QLatin1String(cardNum), true, QStringLiteral("frmQcClose"),
              QLatin1String(cardNum)};
    k.signFamily = QStringLiteral("CloseBill");
    k.loader = PostingLoader::CloseLine;
    return k;
}

// No storage, open amounts or loader are set, so a note row serves only for its family, kind
// number and cards.
DocKind note(const char* code)
{
    DocKind k;
    k.code = QLatin1String(code);
    k.family = DocFamily::Note;
    k.kindNumber = 7;
    k.card = {QString(), QStringLiteral("03"), true, QStringLiteral("frmQcNote"), QStringLiteral("03")};
    return k;
}

// Row order matters: familyKind and openAmountKinds take the first match, and typeCodes lists
// codes in this order. A row moved or put ahead of its family's first changes their answers.
QList<DocKind> makeKinds()
{
    QList<DocKind> k;
    k << otherDocument("R", 3, KindSides::Receivables) << otherDocument("P", 4, KindSides::Payables);
    k << salesInvoice("26", "专用发票", "07", 0, 1) << salesInvoice("27", "普通发票", "13", 2, 3)
      << salesInvoice("28", "销售调拨单", "15", 7, 8) << salesInvoice("29", "销售日报", "14", 5, 6);
    // "02", "04", "05" and "06" share card number and bill word, so neither leads back to a single
    // type code.
    k << purchaseInvoice("01", "专用发票", false, "25", "appurz", true)
      << purchaseInvoice("02", "普通发票", false, "2501", "appurp", false)
      << purchaseInvoice("03", "运费发票", false, "2502", "ypurbill", false)
      << purchaseInvoice("04", "废旧物资收购凭证", false, "2501", "appurp", false)
      << purchaseInvoice("05", "农副产品收购凭证", false, "2501", "appurp", false)
      << purchaseInvoice("06", "其他收据", false, "2501", "appurp", false);
    k << purchaseInvoice("11", "委外专用发票", true, "OM04", "wwappurz", true)
      << purchaseInvoice("12", "委外普通发票", true, "OM03", "wwappurp", false)
      << purchaseInvoice("13", "委外运费发票", true, "OM10", "wwypurbill", false);
    k << receiptPayment("48", 5, "_R", Side::AR) << receiptPayment("49", 6, "_P", Side::AP);
    for (const char* code : {"50", "51", "9A", "9B", "9C", "9D", "9E", "TP"}) k << note(code);
    DocKind contract;
    contract.code = QStringLiteral("60");
    contract.family = DocFamily::ContractSettlement;
    contract.kindNumber = 8;
    contract.card = {QString(), QStringLiteral("60"), true, QString(), QString()};
    contract.loader = PostingLoader::ContractRows;
    k << contract;
    return k;
}

}  // namespace

const QList<DocKind>& docKinds()
{
    static const QList<DocKind> kinds = makeKinds();
    return kinds;
}

const DocKind* docKind(const QString& typeCode)
{
    // The hash points into the list docKinds owns, which is never changed after it is built.
    // Prefix rows stay out, as their letter is not a complete code.
    static const QHash<QString, const DocKind*> exact = [] {
        QHash<QString, const DocKind*> h;
        for (const DocKind& k : docKinds())
            if (!k.prefix) h.insert(k.code, &k);
        return h;
    }();
    if (const DocKind* k = exact.value(typeCode)) return k;
    // Reached only when no exact code fits, so an exact row would win over a prefix. "R05" finds
    // the "R" row; an empty code finds nothing.
    for (const DocKind& k : docKinds())
        if (k.prefix && typeCode.startsWith(k.code)) return &k;
    return nullptr;
}

const DocKind& familyKind(DocFamily family)
{
    for (const DocKind& k : docKinds())
        if (k.family == family) return k;
    // Falls back to the "R" row for a family without one, so a new family needs its row in
    // makeKinds before it is asked for here.
    return docKinds().front();
}

std::optional<DocFamily> familyOf(const QString& typeCode)
{
    const DocKind* k = docKind(typeCode);
    return k ? std::optional<DocFamily>(k->family) : std::nullopt;
}

bool isFamily(const QString& typeCode, DocFamily family)
{
    const DocKind* k = docKind(typeCode);
    return k && k->family == family;
}

QStringList typeCodes(std::initializer_list<DocFamily> families)
{
    QStringList codes;
    // Asking for OtherDocument adds nothing, since both its rows are prefixes.
    for (const DocKind& k : docKinds())
        if (!k.prefix && std::find(families.begin(), families.end(), k.family) != families.end()) codes << k.code;
    return codes;
}

const DocKind* invoiceKindOfName(const QString& name, Side side)
{
    const QString n = name == QStringLiteral("其他票据") ? QStringLiteral("其他收据") : name;
    const DocKind* found = nullptr;
    for (const DocKind& k : docKinds()) {
        // Rows without a fixed name are skipped, or an empty name would find the first of them.
        if (k.name.isEmpty() || k.name != n) continue;
        if (k.onSide(side)) return &k;
        // Remembers the first match of the other side while the search goes on. "专用发票" on the
        // payables side passes "26" and returns "01"; "销售日报" there has no own row and still
        // returns "29".
        if (!found) found = &k;
    }
    return found;
}

const DocKind* kindOfSalesVoucherType(int voucherType, bool* blue)
{
    for (const DocKind& k : docKinds()) {
        // The other families leave both voucher types at -1, so without this test a -1 would match
        // one of them.
        if (k.family != DocFamily::SalesInvoice) continue;
        if (voucherType == k.blueVoucherType || voucherType == k.redVoucherType) {
            // Voucher type 3 gives the "27" row with blue set to false. When nothing matches, the
            // caller's flag is left untouched.
            if (blue) *blue = voucherType == k.blueVoucherType;
            return &k;
        }
    }
    return nullptr;
}

QList<const DocKind*> openAmountKinds()
{
    static const QList<const DocKind*> kinds = [] {
        QList<const DocKind*> list;
        QList<DocTable> seen;
        for (const DocKind& k : docKinds()) {
            // The empty head is tested before it is read. Kinds sharing a head table count once:
            // "R" stands for "P" too, and "48" for "49".
            if (k.open.level == OpenLevel::None || !k.head || seen.contains(*k.head)) continue;
            seen << *k.head;
            list << &k;
        }
        return list;
    }();
    return kinds;
}

QString ownReceiptType(Side side)
{
    // An empty ownOf equals neither side, so only the receipt and payment rows can match.
    for (const DocKind& k : docKinds())
        if (k.ownOf == side) return k.code;
    return QString();
}

QString otherReceiptType(const QString& type)
{
    // Takes the first row of the pair with a different code: "48" gives "49" and "49" gives "48",
    // but any other type also gives "48".
    for (const DocKind& k : docKinds())
        if (k.family == DocFamily::ReceiptPayment && k.code != type) return k.code;
    return QString();
}

int GetVouchKind(const QString& typeCode)
{
    const DocKind* k = docKind(typeCode);
    return k ? k->kindNumber : 0;
}

}  // namespace arap
