#pragma once
// "单据列表": the order picker of the receipt and payment card. Filter(key)
// runs the list filter of sales orders ("17") or purchase orders ("88")
// and lists the open, audited orders of its condition a page at a time;
// "确定" hands the ticked row's order number back in gPickedOrderNo.
// The card calls Filter and, when it answers true, shows the window
// modally.
#include "platform/suite/ColSet.h"
#include "shell/clsTask.h"

#include <QHash>
#include <QWidget>
#include <memory>

class QAction;
class QToolBar;

namespace arap {

class VouchList;
class VoucherListSaPu;

// The order number the picker hands back to the card ("" when "确定" found
// no ticked row); closing the window otherwise leaves it as it was.
inline QString gPickedOrderNo;

class frmVoucherList : public QWidget {
    Q_OBJECT
public:
    explicit frmVoucherList(QWidget* parent = nullptr);
    ~frmVoucherList() override;

    QString VouchKey;
    QString Sysid() const { return m_sSysID; }
    // A claim the window releases when it unloads; empty unless a caller
    // sets it.
    QString strTaskId;
    const ColList& cols() const { return m_cols; }

    // The list filter of the key ("88", else "17"); on "确定" the list
    // queries page 1 of the new condition. True when the filter was
    // confirmed, also when the query then failed.
    bool Filter(const QString& cKeys);
    // The current page; "append" (any case) adds the rows, else they
    // replace the list. False when refused (the message shown).
    bool QueryPage(const QString& mode = QString());
    // The tool bar's button of the key (any case), as clicked.
    void ButtonClick(const QString& key);
    // "确定": the ticked row's number into gPickedOrderNo, then unload.
    void Pick();
    // Releases the claim and the work table.
    void unload();
    // The purchase list's status column of rows 1 … rowCount: 已关闭 with
    // a closer, else 已审核 with an auditor, else 未审核.
    void ShowStatusTexts(int rowCount);

    // The filter text rules of the list filter's text conditions: the text
    // bracketed, and the invalidated-state words turned into conditions.
    static QString getWhereStrFromVostrel(const QString& strKey, const QString& text);
    // The status words of a filter text as conditions on the state column.
    static QString RewriteStatus(const QString& key, const QString& where);
    // The rows-per-page setting ("pagesize"): 500 when missing, not a
    // number, or not above 0.
    static int StoredPageSize();
    static void StorePageSize(const QString& text);

    VouchList& List() const { return *m_list; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    int currentPage() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    int pageSize() const { return m_nPageSize; }
    QString printModuleId() const;
    // The condition of the last confirmed filter.
    QString condition() const { return m_condition; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildToolbar();
    void setFormats();
    void dropWorkTable();
    void filterSettings();
    void columnSettings();
    void refresh();
    void printList(bool preview);
    void goToPage(int page);

    QString m_sSysID = QStringLiteral("SA");
    int m_nPageSize = 500;
    ColSet oColset;
    ColList m_cols;
    std::unique_ptr<VoucherListSaPu> VchlstSaPu;
    QString m_condition;
    int m_page = 1;
    int m_pageCount = 1;
    int m_rowCount = 0;
    VouchList* m_list = nullptr;
    QToolBar* Toolbar = nullptr;
    QHash<QString, QAction*> m_buttons;  // by lower-case key
    bool m_unloaded = false;
};

class WindowRegistry;
// The window "frmVoucherList" of the registry: members "VouchKey" (the
// list key); the filter runs first and a cancelled one opens nothing.
void RegisterOrderPickerWindow(WindowRegistry& registry);

}  // namespace arap
