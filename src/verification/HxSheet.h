#pragma once
// The two grids of manual verification as data: the settlement lines and
// the bills, with the cells the amount rules read and write, each grid's
// totals row, and the rules themselves (editing a cell, toggling a row,
// select all, clear all, allocation), then pairing the rows into a
// write-off batch and saving it. Cells hold the texts the grids show
// ("#,##0.00"); a cell is read back with the group separators ignored and
// an empty cell as 0. The rules show nothing: each answers what the window
// shows and which cells it changed.
#include "platform/db/Money.h"
#include "platform/session/Side.h"
#include "verification/MidRates.h"
#include "verification/WriteOffBatch.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace arap {

struct Session;
class RecordSet;

// One row of a grid: cell texts by column name, names compared without case.
class HxRow {
public:
    QString cell(const QString& column) const { return m_cells.value(column.toLower()); }
    void setCell(const QString& column, const QString& text) { m_cells.insert(column.toLower(), text); }
    bool has(const QString& column) const { return m_cells.contains(column.toLower()); }

private:
    QHash<QString, QString> m_cells;
};

enum class HxGridKind { Settle, Bill };

// A grid: data rows in order and the totals row ("合计" in the first cell).
struct HxGrid {
    std::vector<HxRow> rows;
    HxRow totals;
};

// A cell a rule changed; row kTotalsRow is the totals row.
struct HxCell {
    HxGridKind grid = HxGridKind::Settle;
    int row = 0;
    QString column;
    bool operator==(const HxCell&) const = default;
};

// What a rule answers: accepted with the cells it changed, or refused with
// the text and flags to show (an empty text: refused silently). clearText:
// the refused edit's text is emptied in the editor.
struct HxAnswer {
    bool accepted = true;
    QString text;
    int flags = 0;
    bool clearText = false;
    std::vector<HxCell> changed;
};

// The answer of the checks before saving.
struct HxCheck {
    enum Kind { Go, Refuse, Ask };
    Kind kind = Go;
    QString text;
    int flags = 0;
};

// The answer of a save: posted, refused (nothing posted), or a question to
// ask first (call again with the user's Yes).
struct HxSaved {
    bool posted = false;
    bool ask = false;
    QString text;
    int flags = 0;
    std::shared_ptr<cLsCancel> batch;  // the batch built, when one was
};

// Refusal texts of the amount rules and of saving.
namespace hx {
inline const QString kNotAmount = QStringLiteral("超出金额范围");
inline const QString kNegativeSettle = QStringLiteral("本次结算金额不能为负数，请重新输入。");
inline const QString kAboveBalance = QStringLiteral("本次结算金额不能大于余额，请重新输入。");
inline const QString kNegativeDiscount = QStringLiteral("折扣金额不能为负数，请重新输入。");
inline const QString kDiscountNotBelow = QStringLiteral("折扣金额必须小于单据余额，请重新输入。");
inline const QString kSettleShort = QStringLiteral("结算单金额不足，请重新输入。");
inline const QString kAboveBillBalance = QStringLiteral("本次结算金额不能大于单据余额，请重新输入。");
inline const QString kBadRate = QStringLiteral("汇率必须大于零，请重新输入。");
inline const QString kNothingSettled = QStringLiteral("尚未核销任何单据,不能保存！");
inline const QString kTotalsDiffer = QStringLiteral("结算单本次结算不等于被核销单据本次结算,不能保存！");
QString restAsAdvanceQuestion(Side side);
}  // namespace hx

class HxSheet {
public:
    static constexpr int kTotalsRow = -1;

    HxGrid settle;
    HxGrid bills;

    Side side = Side::AR;
    bool bSameHx = true;  // false: through the middle currency
    int CancelMode = 1;   // 1 from the conditions, 0 for one settlement document
    QDate dHxDate;
    QString cRPFlag;      // the settlement type shown ("48" / "49")
    QString cDwCode;
    bool lineLevel = false;  // verification by invoice line (ApHXStyle 3)
    std::shared_ptr<const MidRates> mid;  // required in different currency

    // Filling: one data row per record, a cell per field (amounts
    // "#,##0.00", dates "yyyy-mm-dd", everything else as text); on bill
    // rows the discount rate and the available discount are computed.
    void loadSettle(RecordSet rs);
    void loadBills(const Session& s, RecordSet rs);
    // The discount rate (per cent) of a bill row on the write-off date and
    // its available discount.
    double GetDiscountRate(const Session& s, const HxRow& bill) const;
    Money GetCanDiscount(const Session& s, const HxRow& bill) const;
    // Every line of kind "应收款"/"应付款" takes its whole open amount.
    HxAnswer PresetSettle();

    HxAnswer SelectAllSettle();
    HxAnswer ClearAllSettle();
    HxAnswer Allocate();
    HxAnswer AllocateMid();

    // What the settlement total leaves for a bill row.
    Money GetSettleRest(int billRow) const;
    Money GetSettleRestMid(int billRow) const;

    // An edit of a cell; accepted, it is in the cell as the grid shows it.
    HxAnswer editSettle(int row, const QString& column, const QString& text);
    HxAnswer editBill(int row, const QString& column, const QString& text);
    // The one-gesture toggle of a data row (activating a cell other than
    // an amount one).
    HxAnswer toggleSettle(int row);
    HxAnswer toggleBill(int row);

    // Saving: the checks, the batch, the post.
    HxCheck CheckBeforeSave() const;
    std::shared_ptr<cLsCancel> BuildCloses(const Session& s) const;
    std::shared_ptr<cLsCancel> BuildClosesMid(const Session& s) const;
    // Checks, builds and posts (the engine in transactions of its own).
    // restAsAdvance: the user's Yes to the question about the rest. The
    // sheet is not changed; after a post the window reloads.
    HxSaved SaveWriteOff(const Session& s, bool restAsAdvance = false) const;

    // The number a cell holds (group separators ignored, empty as 0);
    // raises for a cell that is no amount.
    static Money amountOf(const HxRow& row, const QString& column);
    // The totals cell of a column as SumColumn writes it.
    void sumColumn(HxGridKind grid, const QString& column, std::vector<HxCell>* changed = nullptr);

private:
    HxGrid& grid(HxGridKind g) { return g == HxGridKind::Settle ? settle : bills; }
    const HxGrid& grid(HxGridKind g) const { return g == HxGridKind::Settle ? settle : bills; }
    void put(HxGridKind g, int row, const QString& column, const QString& text, std::vector<HxCell>& changed);
    void putAmount(HxGridKind g, int row, const QString& column, Money v, std::vector<HxCell>& changed);
    void sumAll(HxGridKind g, std::vector<HxCell>& changed);
    Money toMid(Money amount, const HxRow& row) const;
    Money fromMid(Money amount, const HxRow& row) const;
    Money tolerance() const;
    HxAnswer editSettleAmount(int row, bool middle, const QString& text);
    HxAnswer editDiscount(int row, const QString& text);
    HxAnswer editBillSettle(int row, const QString& text);
    HxAnswer editBillSettleMid(int row, const QString& text);
    void capDiscount(int row, std::vector<HxCell>& changed);
    HxAnswer clearBill(int row, std::vector<HxCell>& changed);
};

}  // namespace arap
