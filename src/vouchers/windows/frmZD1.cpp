/*
 * Builds and runs the list from which vouchers are made: a tool bar, a band with voucher type and
 * date, and a grid whose mark column groups lines into batches. Start fills the band and empties
 * the grid; the conditions dialog then calls LoadZdList once per statement, and each call appends
 * to the rows and the running count. ButtonClick acts on the tool bar keys, and makeVouchers turns
 * marked rows into requests for MakePZ. The count lives in the caption of Label1, and the claims
 * taken by the dialog are given back in closeEvent.
 */
#include "vouchers/windows/frmZD1.h"

#include "platform/db/Error.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "platform/ui/TitleBand.h"
#include "platform/ui/VouchList.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Vouchers.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "vouchers/VoucherDocuments.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/NoVoucher.h"
#include "shell/windows/Viewers.h"
#include "vouchers/windows/frmZdCX.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

const ToolBarButton kButtons[] = {{"All", "全选"},  {"None", "全消"},     {"Add", "合并"}, {"", ""},
                                  {"Find", "查询"}, {"ZD", "制单"},       {"DJ", "单据"},  {"digest", "摘要"},
                                  {"", ""},         {"Help", "帮助"},     {"Exit", "退出"}};

const QString kMark = QStringLiteral("cMark");
const QString kAmount = QStringLiteral("iAmount");
const int kRedrawEvery = 100;

bool onAp(const QString& sysId) { return sysId == QLatin1String("AP"); }

// The batch numbers of two marks are the same voucher.
bool sameBatch(const QString& a, const QString& b)
{
    // Marks that both read as whole numbers compare by value, so "01" and "1" are one batch;
    // otherwise the trimmed texts decide. Two empty texts are equal too, so an empty batch would
    // match the unmarked lines.
    bool okA = false, okB = false;
    const int x = a.trimmed().toInt(&okA), y = b.trimmed().toInt(&okB);
    return okA && okB ? x == y : a.trimmed() == b.trimmed();
}

}  // namespace

const QStringList& frmZD1::fields()
{
    // Position matters: the constructor pairs this list by index with its captions and widths, and
    // LoadZdList builds its rows in the same order. A field added here needs an entry at the same
    // place in both.
    static const QStringList f{kMark,           "cSignName",  "cProcSign",   "cProcStyle", "cCancelNo",  "cTypeCode",
                               "cProcStyle1",   "cVouchID",   "dDate",       "cDwName",    "cDeptName",  "cPersonName",
                               kAmount,         "cCoVouchType", "cCoVouchID", "iSort"};
    return f;
}

frmZD1::frmZD1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmZD1"));
    setWindowTitle(QStringLiteral("制单"));
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });

    Picture1 = NewTitleBand(this, QStringLiteral("制单"), lblTitle);
    QFont f = lblTitle->font();
    f.setPointSizeF(14.25);
    lblTitle->setFont(f);
    cboSign = new QComboBox(Picture1);
    cboSign->setObjectName(QStringLiteral("cboSign"));
    txtDate = new QLineEdit(Picture1);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    cmdViewCal = new QToolButton(Picture1);
    cmdViewCal->setObjectName(QStringLiteral("cmdViewCal"));
    cmdViewCal->setText(QStringLiteral("..."));
    Label1 = new QLabel(QStringLiteral("共 0 条"), Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* pg = new QGridLayout(Picture1);
    pg->addWidget(lblTitle, 0, 0, 1, 8);
    pg->addWidget(new QLabel(QStringLiteral("凭证类别"), Picture1), 1, 0);
    pg->addWidget(cboSign, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("制单日期"), Picture1), 1, 2);
    pg->addWidget(txtDate, 1, 3);
    pg->addWidget(cmdViewCal, 1, 4);
    pg->setColumnStretch(5, 1);
    pg->addWidget(Label1, 1, 6);

    m_grid = new VouchList(this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    const bool ap = onAp(m_sysId);
    struct Col {
        const char* caption;
        int width, align;
    };
    // Align: 0 left, 1 right, 2 centre.
    const Col cols[] = {{"选择标志", 900, 2},    {"凭证类别", 1100, 2},  {"业务类型", 0, 2},     {"处理类型", 0, 2},
                        {"处 理 号", 0, 2},      {"单据类型编码", 0, 0}, {"单据类型", 1100, 0},  {"单 据 号", 1300, 0},
                        {"日    期", 1135, 0},   {ap ? "供应商名称" : "客户名称", 2000, 0},      {"部    门", 1400, 0},
                        {"业 务 员", 1200, 0},   {"金    额", 1500, 1},  {"对应单据类型", 0, 1}, {"对应单据号", 0, 1},
                        {"排序列", 0, 1}};
    // The list control's tick column is not used here.
    ColItem tick;
    tick.FieldName = VouchListModel::kSelCol;
    tick.Width = 0;
    tick.Visible = false;
    QList<ColItem> layoutCols{tick};
    // A width of 0 creates the column hidden. Such columns still carry values: makeVouchers and
    // showDocument read cProcSign, cProcStyle and cCancelNo from them, so a hidden column is not a
    // spare one.
    for (int i = 0; i < fields().size(); ++i) {
        ColItem c;
        c.FieldName = fields()[i];
        c.Caption = QString::fromUtf8(cols[i].caption);
        c.Width = cols[i].width;
        c.Visible = cols[i].width > 0;
        c.Align = cols[i].align;
        c.Pos = i + 1;
        layoutCols << c;
    }
    m_grid->setColumns(layoutCols);
    VouchListModel& m = m_grid->model();
    m.setMoneyFields({kAmount});
    m.setColFormat(kAmount, QStringLiteral("#,##0.00"));
    // Only the mark is typed into.
    m.setColumnEditor(kMark, VouchListModel::ColumnEditor::text(4));
    // The trimmed text goes back through the reference, so " 12 " is kept as "12", while "12a" and
    // "12345" are refused. An empty text passes, which is how a mark is taken out by typing.
    m.setCellCheck([](int, const QString& field, QString& text) {
        static const QRegularExpression valid(QStringLiteral("^(\\d{1,4}|-)?$"));
        if (field != kMark) return false;
        text = text.trimmed();
        return valid.match(text).hasMatch();
    });
    m.setEditMode(true);
    // A double click marks the line (the mark column too): marks are typed
    // by starting to type in the cell.
    m_grid->view()->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { TidyWidths(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Toolbar1);
    layout->addWidget(Picture1);
    layout->addWidget(m_grid, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());

    connect(m_grid, &VouchList::rowDoubleClicked, this, [this](int row, const QString&) { Grid_DblClick(row); });
    connect(m_grid, &VouchList::headerClicked, this, [this](const QString& field) { SortBy(field); });
    // activated fires on a choice by the user, not when code sets the index. Code that changes the
    // type must call SetVoucherType itself if the lines are to follow.
    connect(cboSign, &QComboBox::activated, this, [this] { SetVoucherType(cboSign->currentText()); });
    connect(cmdViewCal, &QToolButton::clicked, this, [this] { ReferDate(txtDate, QStringLiteral("制单日期")); });
    txtDate->installEventFilter(this);
}

frmZD1::~frmZD1() = default;

void frmZD1::Start()
{
    setProperty("HelpContextID", onAp(m_sysId) ? kHelpAp : kHelpAr);
    setWindowIcon(ModuleIcon(m_sysId));
    cboSign->clear();
    if (HasCurrentSession()) {
        const Session s = CurrentSession();
        txtDate->setText(s.loginDate.toString(QStringLiteral("yyyy-MM-dd")));
        Guarded(windowTitle(), [&] { cboSign->addItems(ZdVoucherTypeNames(s)); });
    }
    if (cboSign->count() > 0) cboSign->setCurrentIndex(0);
    ClearList();
    CTBCtrl1->Redraw();
    Timer1->start();
}

void frmZD1::ClearList()
{
    m_grid->model().clear();
    setCount(0);
}

int frmZD1::count() const
{
    // "共 n 条": the number between the first two characters and the last two.
    const QString c = Label1->text();
    // "共 12 条" has six characters, so two are taken from position 2 and give 12. A caption with no
    // number there, such as the reading notice in LoadZdList, does not convert and gives 0.
    return c.size() > 4 ? c.mid(2, c.size() - 4).trimmed().toInt() : 0;
}

void frmZD1::setCount(int n) { Label1->setText(QStringLiteral("共 %1 条").arg(n)); }

// Row 0 holds no data line, so Rows() of 5 means four lines. Marked and unmarked lines both count.
int frmZD1::LineCount() const { return m_grid->model().Rows() - 1; }

QString frmZD1::cell(int row, const QString& field) const { return m_grid->model().text(row, field); }

void frmZD1::LoadZdList(const QString& type, const ZdStatement& statement, std::optional<Money> lower,
                        std::optional<Money> upper)
{
    if (!HasCurrentSession()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The count is taken before the caption is overwritten, because count() reads it from there.
    // Starting from it lets a second statement go on counting: 30 lines present and 20 read end at
    // 50.
    int n = count();
    Label1->setText(QStringLiteral("正在读取可制单信息..."));
    QApplication::processEvents();
    QList<ZdLine> lines;
    try {
        lines = ReadZdLines(CurrentSession(), statement, lower, upper);
    } catch (...) {
        setCount(n);
        throw;
    }
    setCount(n);
    const QString sign = cboSign->currentText();
    const bool counter = type == QLatin1String("XJ");
    const bool ownCode = type == QLatin1String("PJ") || type == QLatin1String("BZ");
    VouchListModel& m = m_grid->model();
    m.setAppendMode(true);
    QList<QVariantList> rows;
    const auto flush = [&] {
        m.bind(RecordSet(fields(), rows));
        rows.clear();
        setCount(n);
        QApplication::processEvents();
    };
    for (const ZdLine& l : lines) {
        // The values follow fields() one for one. The date is cut to its first ten characters
        // because makeVouchers parses it as yyyy-MM-dd, and the amount goes in twice, as a value
        // for iAmount and as two-decimal text for iSort.
        rows << QVariantList{QString(), sign, type, l.cProcStyle, l.cCancelNo1, ownCode ? l.cVouchType1 : l.cProcStyle,
                             l.cProcStyle1, l.cVouchID1, l.dVouchDate1.left(10), l.cDwCode1, l.cDeptCode1, l.cPerson1,
                             l.iAmount1.toVariant(), counter ? l.cCoVouchType : QString(), counter ? l.cCoVouchID : QString(),
                             l.iAmount1.toString(2)};
        ++n;
        if (rows.size() == kRedrawEvery) flush();
    }
    flush();
    m.setAppendMode(false);
}

void frmZD1::Grid_DblClick(int row)
{
    VouchListModel& m = m_grid->model();
    if (!m.isDataRow(row)) return;
    if (!m.text(row, kMark).trimmed().isEmpty()) {
        m.setText(row, kMark, QString());
        return;
    }
    // A new mark is one above the highest, so each double-clicked line starts its own batch: marks
    // 1, 3 and "-" give 4. Texts that are no number count as 0, and the first mark in an unmarked
    // list is 1.
    int top = 0;
    for (int r = 1; r < m.Rows(); ++r) top = std::max(top, m.text(r, kMark).trimmed().toInt());
    m.setText(row, kMark, QString::number(top + 1));
}

bool frmZD1::TypeMark(int row, const QString& text) { return m_grid->model().editCell(row, kMark, text); }

void frmZD1::RemoveBatch(const QString& batch)
{
    VouchListModel& m = m_grid->model();
    // Runs from the bottom up, since removing a row moves the ones below it and a downward loop
    // would skip the next line.
    for (int r = m.Rows() - 1; r >= 1; --r)
        if (sameBatch(m.text(r, kMark), batch)) m.removeDataRow(r);
}

void frmZD1::SetVoucherType(const QString& name)
{
    VouchListModel& m = m_grid->model();
    for (int r = 1; r < m.Rows(); ++r) m.setText(r, QStringLiteral("cSignName"), name);
}

void frmZD1::SortBy(const QString& field)
{
    if (field.isEmpty() || field == VouchListModel::kSelCol) return;
    m_sortDescending = field.compare(m_sortField, Qt::CaseInsensitive) == 0 ? !m_sortDescending : false;
    m_sortField = field;
    const bool amount = field.compare(kAmount, Qt::CaseInsensitive) == 0;
    m_grid->model().sortRows(field, amount ? VouchListModel::SortAs::Number : VouchListModel::SortAs::Text, m_sortDescending);
}

void frmZD1::SetColWidth(const QString& field, int twips)
{
    const int c = m_grid->model().columnOf(field);
    if (c < 0) return;
    m_grid->view()->setColumnHidden(c, twips <= 0);
    if (twips > 0) m_grid->setColWidth(field, twips);
}

void frmZD1::TidyWidths()
{
    // The folded column's width goes to the amount column: with 1500 there, folding 1200 leaves
    // 2700. A column at width 0 is passed over, as it has nothing to hand on.
    const auto fold = [this](const QString& field) {
        const int w = m_grid->colWidth(field);
        if (w == 0) return;
        SetColWidth(kAmount, m_grid->colWidth(kAmount) + w);
        SetColWidth(field, 0);
    };
    fold(QStringLiteral("iSort"));
    const bool type = m_grid->colWidth(QStringLiteral("cCoVouchType")) > 0;
    const bool number = m_grid->colWidth(QStringLiteral("cCoVouchID")) > 0;
    // The two counter columns stand or fall together. If just one still has a width, that one is
    // folded as well; if both do, as after loading XJ, neither is touched.
    if (type != number) fold(type ? QStringLiteral("cCoVouchType") : QStringLiteral("cCoVouchID"));
}

void frmZD1::ButtonClick(const QString& key)
{
    // Ends a mark still being typed first, so that the command works on the grid with no editor
    // open.
    m_grid->endEdit();
    const QString k = key.toLower();
    VouchListModel& m = m_grid->model();
    try {
        if (k == QLatin1String("all") || k == QLatin1String("none") || k == QLatin1String("add")) {
            // All gives line r the mark r, so each line becomes its own voucher; Add gives them
            // the shared mark 1, one voucher together; None empties the marks.
            for (int r = 1; r < m.Rows(); ++r)
                m.setText(r, kMark, k == QLatin1String("all") ? QString::number(r)
                                    : k == QLatin1String("add") ? QStringLiteral("1")
                                                                 : QString());
        } else if (k == QLatin1String("find")) {
            // The dialog's load finds this window through ZdListWindow, as it is visible, and
            // refills it instead of opening a second list.
            frmZdCX conditions;
            conditions.Start();
            ShowModal(&conditions);
        } else if (k == QLatin1String("zd")) {
            makeVouchers();
        } else if (k == QLatin1String("dj")) {
            showDocument();
        } else if (k == QLatin1String("digest")) {
            WindowRequest r;
            r.name = QStringLiteral("frmDigset");
            r.modal = true;
            r.members.insert(QStringLiteral("cZdType"), pStyle.isEmpty() ? pStyle1 : pStyle);
            OpenWindow(r);
        } else if (k == QLatin1String("help")) {
            ShowHelp(this, property("HelpContextID").toLongLong());
        } else if (k == QLatin1String("exit")) {
            close();
        }
    } catch (const std::exception&) {
        SysMsgBox(QStringLiteral("制单过程出现异常"), mb::Exclamation);
    }
}

void frmZD1::makeVouchers()
{
    if (cboSign->currentText().isEmpty()) {
        SysMsgBox(QStringLiteral("请先设置凭证类别。"), mb::Information);
        return;
    }
    // The checked text is parsed with slashes although Start fills the box with dashes:
    // CheckDateText does the conversion, and a text it rejects gives no valid date.
    const QString dateText = CheckDateText(txtDate->text(), false);
    const QDate date = QDate::fromString(dateText, QStringLiteral("yyyy/MM/dd"));
    if (!date.isValid()) {
        SysMsgBox(QStringLiteral("制单日期非法！"), mb::Information);
        txtDate->setFocus();
        return;
    }
    VouchListModel& m = m_grid->model();
    // Runs through the marked lines before anything is collected, so one late document stops the
    // whole run with the marks untouched. A voucher date equal to the document's date passes; a
    // line whose own date does not parse is not compared.
    for (int r = 1; r < m.Rows(); ++r) {
        if (m.text(r, kMark).trimmed().isEmpty()) continue;
        const QDate lineDate = QDate::fromString(m.text(r, QStringLiteral("dDate")), QStringLiteral("yyyy-MM-dd"));
        if (lineDate.isValid() && lineDate > date) {
            SysMsgBox(QStringLiteral("制单日期不能小于单据日期！"), mb::Exclamation);
            txtDate->setFocus();
            return;
        }
    }
    const Session s = CurrentSession();
    clsZDList requests;
    QHash<QString, QString> signs;
    for (int r = 1; r < m.Rows(); ++r) {
        const QString mark = m.text(r, kMark).trimmed();
        // A "-" takes the line out of the run: its mark is cleared here, before the hand-over, so
        // the clean-up after MakePZ does not see it as marked.
        if (mark == QLatin1String("-")) m.setText(r, kMark, QString());
        if (mark.isEmpty() || mark == QLatin1String("-")) continue;
        const QString signName = m.text(r, QStringLiteral("cSignName"));
        if (!signs.contains(signName)) signs.insert(signName, GetSign(s, signName));
        auto z = std::make_shared<clsZD>();
        z->cPH = mark;
        z->cPzlb = signs.value(signName);
        z->cProcSign = m.text(r, QStringLiteral("cProcSign"));
        z->cProcStyle = m.text(r, QStringLiteral("cProcStyle"));
        z->cCancelNo = m.text(r, QStringLiteral("cCancelNo"));
        z->cVouchID = m.text(r, QStringLiteral("cVouchID"));
        z->dBillDate = date;
        requests.Add(z);
    }
    if (requests.count() == 0) {
        SysMsgBox(QStringLiteral("请选择要制单的单据！"), mb::Exclamation);
        return;
    }
    MakePZ(requests);
    // Lines the run passed over as needing no voucher leave the list (the
    // run's report said which and why).
    for (int r = m.Rows() - 1; r >= 1; --r)
        if (!m.text(r, kMark).trimmed().isEmpty()
            && MarkedNoVoucher(s, m.text(r, QStringLiteral("cProcStyle")), m.text(r, QStringLiteral("cCancelNo"))))
            m.removeDataRow(r);
    // The marks go last, because RemoveBatch and the loop above tell by them which lines took
    // part. The caption is then counted afresh from the rows, as lines may have left.
    for (int r = 1; r < m.Rows(); ++r) m.setText(r, kMark, QString());
    setCount(LineCount());
}

void frmZD1::showDocument()
{
    const int row = m_grid->currentRow();
    if (!m_grid->model().isDataRow(row)) return;
    // cProcSign holds the type LoadZdList was given. PJ lines open one document by type code and
    // number; the others go to the list viewer, by document number if cProcStyle is a document
    // code and by cCancelNo otherwise.
    if (cell(row, QStringLiteral("cProcSign")) == QLatin1String("PJ")) {
        OpenViewedDocument(m_sysId, cell(row, QStringLiteral("cTypeCode")), cell(row, QStringLiteral("cVouchID")));
        return;
    }
    const QString code = cell(row, QStringLiteral("cProcStyle"));
    if (!HasCurrentSession()) return;
    DocumentListViewer(CurrentSession()).DjList2(m_sysId, code, IsDocumentCode(code) ? cell(row, QStringLiteral("cVouchID")) : cell(row, QStringLiteral("cCancelNo")));
}

bool frmZD1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtDate && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        ReferDate(txtDate, QStringLiteral("制单日期"));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmZD1::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F3 && !(event->modifiers() & Qt::ControlModifier)) {
        QAction* find = button(QStringLiteral("Find"));
        // The key obeys the button: with Find disabled or hidden, F3 does nothing but is still
        // taken. Ctrl+F3 goes on to the base class.
        if (find && find->isEnabled() && find->isVisible()) ButtonClick(QStringLiteral("Find"));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmZD1::closeEvent(QCloseEvent* event)
{
    Timer1->stop();
    // The claim names must match those load takes in the conditions window. On the payables side
    // AP0403 is ended too, whether or not this list's load took it.
    if (hasGlobals() && globals().gLogin) {
        clsTask task;
        task.TaskEnd(m_sysId + QStringLiteral("0402"));
        if (onAp(m_sysId)) task.TaskEnd(QStringLiteral("AP0403"));
    }
    event->accept();
}

frmZD1* ZdListWindow()
{
    // A list closed a moment ago waits for its deletion: not that one.
    auto* open = qobject_cast<frmZD1*>(FindForm(QStringLiteral("frmZD1")));
    if (open && open->isVisible()) return open;
    auto* w = new frmZD1();
    // The window deletes itself on closing, so callers must not keep the pointer past that. Start
    // has run when it is returned, so it is ready for LoadZdList, but the caller has to show it.
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    w->Start();
    return w;
}

}  // namespace arap
