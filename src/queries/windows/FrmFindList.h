#pragma once
// "单据查询结果列表": the one result list of the three document queries. A
// condition window sets DisplayType, indxfrm and the condition, hands over
// the claim it took and calls LoadVData; a new query refills the open list.
// From its rows the list opens the document, how it was settled and its
// general-ledger voucher, and offers the column settings and printing.
#include "platform/suite/ColSet.h"
#include "queries/DocQuery.h"
#include "shell/clsTask.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <memory>

class QAction;
class QToolBar;

namespace arap {

class BigButtonBar;
class VouchList;
class WindowRegistry;

class FrmFindList : public QWidget {
    Q_OBJECT
public:
    explicit FrmFindList(QWidget* parent = nullptr);
    ~FrmFindList() override;

    // The open list, or a new one (deleted when it closes) when none is.
    static FrmFindList* instance();
    static FrmFindList* openInstance();

    // "FP", "DJ" or "JSD".
    QString DisplayType;
    // 0 invoices, 1 other documents, 2 receipts and payments.
    int indxfrm = -1;
    // The terms of the query (in place of a WHERE text).
    QueryCondition Condition;

    // Composes and runs the query and gives the rows to the list: a fresh
    // layout of the kind and side while the reload flag is set. False when
    // the database refused (shown); the rows stay as they were.
    bool LoadVData();
    // Shows the list maximised (modeless) and in front.
    void ShowList();
    // The text of a column of the current row.
    QString getColValue(const QString& colName) const;
    void TBReDraw();
    void Form_Resize();
    void ButtonClick(const QString& key);
    // "单据", "详细", "凭证" on the current row.
    void ShowDocument();
    void ShowSettleDetail();
    void ShowVoucher();

    // The claim the condition window took; given back when the list closes.
    void setClaim(TaskClaim claim) { m_claim = std::move(claim); }
    // Takes the list's own claim again (after a condition window released
    // it and was refused its own).
    void reclaim();
    // Forgets the claim without giving it back (a condition window is
    // about to release it).
    void dropClaim() { m_claim.handOver(); }
    bool holdsClaim() const { return m_claim.held(); }

    // The statement of the last load (what ran).
    const DocQueryStatement& statement() const { return m_statement; }
    QString layoutKey() const { return m_layoutKey; }
    qint64 helpId() const { return m_helpId; }
    ColSet& colLayout() { return *m_colSet; }
    VouchList& Grid() const { return *m_grid; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    QToolBar* toolBar() const { return Toolbar1; }
    // The print module id: layout key + "_" + operator id.
    QString printModuleId() const;
    // The close check and question; closing is never refused.
    void beforeClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    bool pressIfShown(const QString& key);
    void applyPrintRights();
    void setFormats();
    // The current row's document number and type code; false when either
    // is empty.
    bool currentDocument(QString& number, QString& typeCode) const;
    QString claimName() const;

    VouchList* m_grid = nullptr;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    QHash<QString, QAction*> m_buttons;
    std::unique_ptr<ColSet> m_colSet;
    QString m_sysId;
    QString m_layoutKey;
    qint64 m_helpId = 0;
    bool m_reload = false;
    bool m_closing = false;
    DocQueryStatement m_statement;
    TaskClaim m_claim;
};

// "FrmFindList" (the list, shown when it holds rows), "FrmFindFP" and
// "FrmFindDjJS".
void RegisterDocumentQueryWindows(WindowRegistry& registry);

}  // namespace arap
