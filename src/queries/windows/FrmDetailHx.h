#pragma once
// "应收核销明细表" / "应付核销明细表": the verification detail report's one
// window. Each run hands it a column layout, the condition document and
// the spread style; it builds its columns from the layout and fills one
// line per document followed by one line per verification (in spread
// style: per receipt or payment and the documents it settled), each with
// the balance left, and a totals line. From a line it opens the document
// and the general-ledger voucher.
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "platform/suite/ColSet.h"
#include "shell/GridSheet.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QTableView;
class QToolBar;

namespace arap {

class BigButtonBar;
class FrozenColumns;
namespace print {
class PrintControl;
}

class FrmDetailHx : public QWidget {
    Q_OBJECT
public:
    explicit FrmDetailHx(QWidget* parent = nullptr);
    ~FrmDetailHx() override;

    // The open report window, or a new one (deleted when it closes).
    static FrmDetailHx* openInstance();
    static FrmDetailHx* instance();

    std::shared_ptr<ColSet> oColset;
    QString XmlCondition;
    bool bSpreadStyle = false;

    // The grid's columns from the layout; the grid keeps its header rows.
    void loadhead();
    // The lines of the record set; none (null) gives the header and one
    // empty line.
    void loadbody(const RecordSet* rs);
    // Hands the condition to a new report server and loads the rows of the
    // layout's request: false when the server refused (its prompt shown)
    // or the rows could not be read.
    bool fetchRows();
    // Shows the window maximised (modeless) and in front.
    void ShowReport();

    void ButtonClick(const QString& key);
    // "单据" (also a double click) and "凭证" on the current line.
    void ShowDocument();
    void ShowVoucher();

    GridSheet& sheet() { return m_sheet; }
    QTableView* grid() const { return Grid; }
    // The layout's fixed columns, kept in view while the grid scrolls.
    FrozenColumns* frozen() const { return m_frozen; }
    QLabel* labSum() const { return LabSum; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    qint64 helpId() const;
    // System id + "_DetailHx_" + operator id.
    QString printKey() const;
    print::PrintControl& Print1();
    // The grid column of a layout field (any case); -1 when the layout has none.
    int colOf(const QString& fieldName) const;
    // The current line (a grid row below the header rows); 0 when none.
    int currentRow() const;
    void setCurrentRow(int row);
    // The close check: the changed widths taken and, asked, saved.
    void beforeClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Form_Resize();
    void print(int mode);
    void setLoading(bool on);
    QString cell(int row, const QString& fieldName) const;

    class Sheet : public GridSheet {
    public:
        QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
        QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    };

    Sheet m_sheet;
    QTableView* Grid = nullptr;
    FrozenColumns* m_frozen = nullptr;
    QFrame* Picture1 = nullptr;
    QLabel* LabSum = nullptr;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    QHash<QString, QAction*> m_buttons;
    std::unique_ptr<print::PrintControl> m_print;
    QList<ColItem> mColList;
    QString m_sysId;
    bool m_loading = false;
    bool m_settingWidths = false;
    bool m_closing = false;
};

}  // namespace arap
