#pragma once
// What the general ledger answers the ledgers about periods and partner
// balances: the captions of total rows, the look of ledger grids, the
// month texts of the login year, dates typed in the ledger forms, and a
// partner's balance on an account from the voucher lines.
#include "platform/db/Money.h"
#include "platform/session/Side.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace arap {

class Db;

// A partner's balance on an account: the year's opening, the balance
// carried into the start period and what the year moved before it. The
// amounts are unsigned beside their direction word ("借", "贷", "平").
struct GlBalanceRecord {
    QString openingDir = QStringLiteral("平");
    Money opening;
    QString endingDir = QStringLiteral("平");
    Money ending;
    Money ytdDebit;
    Money ytdCredit;

    // Debit positive, as the ledgers add balances up.
    Money signedOpening() const { return openingDir == QStringLiteral("借") ? opening : -opening; }
    Money signedEnding() const { return endingDir == QStringLiteral("借") ? ending : -ending; }
};

// Fills the record from the partner's valid voucher lines (iflag null or
// 2) on the account and every account below it: opening from period 0,
// ending from every period before `period`, year-to-date debit and credit
// from periods 1 to period - 1 when withYearToDate is set (else 0).
// Unposted lines count only when includeUnposted is set. Throws DbError.
void FillPartnerBalance(Db& db, Side side, const QString& accountCode, int period, GlBalanceRecord& record,
                        const QString& partnerCode, bool withYearToDate, bool includeUnposted);

// The general ledger's last closed period; 0 when none is closed.
int GlLastClosedPeriod(Db& db);

// "本月合计" for a period up to the last closed one, else "当前合计".
QString MonthTotalText(int period, int lastClosed);
// "本年累计" for the last period, "累    计" before it, "当前累计" after it.
QString YearTotalText(int period, int lastPeriod);

// Fonts and row height (twips) of the ledger grids.
struct GlGridDef {
    QString HeadFontName = QStringLiteral("宋体");
    int HeadFontSize = 9;
    QString RowFontName = QStringLiteral("宋体");
    int RowFontSize = 9;
    int RowHeight = 285;
};

// "yyyy.MM" of the month of the year.
QString AccMonthText(int year, int month);
// The month texts of periods 1 to count.
QStringList AccMonthTexts(int year, int count);

// "yyyy.mm.dd", "yyyy-mm-dd" or "yyyy/mm/dd" (month and day may take one
// digit); an invalid date otherwise.
QDate GlStrToDate(const QString& text);

// The output formats of an account book: "金额式", then "外币金额式" when
// the account keeps a currency, "数量金额式" when it keeps a unit,
// "数量外币式" when both; the four for the general list.
QStringList BookTypes(bool foreignCurrency, bool quantity);
QStringList BookTypes();

}  // namespace arap
