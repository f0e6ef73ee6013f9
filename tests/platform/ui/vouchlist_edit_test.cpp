// The list control's edit mode: editors per column, the owner's check when
// an edited cell is left, locks, activation, header clicks, references,
// drop-downs and sorting; the model alone and the grid through real keys
// and mouse clicks.
#include "platform/ui/VouchList.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace arap;

namespace {

using Editor = VouchListModel::ColumnEditor;

const QString kId = QStringLiteral("cVouchID");
const QString kDate = QStringLiteral("dVouchDate");
const QString kBalance = QStringLiteral("iRAmount_f");
const QString kSettle = QStringLiteral("iSettle");
const QString kZk = QStringLiteral("iZk");
const QString kDigest = QStringLiteral("cDigest");
const QString kStyle = QStringLiteral("cSSCode");
const QString kCode = QStringLiteral("cCode");

// The caption arrives as raw bytes and is read as UTF-8, so the Chinese literals in layout() need
// this source file to be compiled as UTF-8. Pos and Align are not set here; layout() fills them in
// once the order of the columns is known.
ColItem col(const QString& field, const char* caption, bool sum = false, int width = 1200)
{
    ColItem c;
    c.FieldName = field;
    c.Caption = QString::fromUtf8(caption);
    c.Sum = sum;
    c.Width = width;
    return c;
}

// The columns are named for the records of bills() plus four that those records do not carry:
// settlement, discount, settlement style and account code. Those four therefore start empty in
// every row, which is what the tests rely on when they compare with an empty text.
QList<ColItem> layout()
{
    QList<ColItem> cols{col(kId, "单据编号"),          col(kDate, "单据日期"),        col(kBalance, "余额", true),
                        col(kSettle, "本次结算", true), col(kZk, "折扣", true),        col(kDigest, "摘要"),
                        col(kStyle, "结算方式"),        col(kCode, "科目")};
    for (int i = 0; i < cols.size(); ++i) {
        // Positions count from 1, so the first column gets 1 and the eighth gets 8.
        cols[i].Pos = i + 1;
        if (cols[i].Sum) cols[i].Align = 1;  // amounts to the right
    }
    return cols;
}

RecordSet bills()
{
    // Amounts are integers in ten-thousandths: 12345000 shows as 1,234.50, -50000 as -5.00 and
    // 2345000 as 234.50, which makes the balance total 1,464.00. Row 2 has neither date nor
    // balance, to cover empty values in sorting and in the check. Changing a balance here moves
    // the limits that nearly every settlement test types against.
    return RecordSet({kId, kDate, kBalance, kDigest},
                     {{"0001", "2026-03-05", qlonglong(12345000), "甲"},
                      {"0002", QVariant(), QVariant(), "乙"},
                      {"0003", "2026-01-20", qlonglong(-50000), "丙"},
                      {"0004", "2026-02-11", qlonglong(2345000), "丁"}});
}

// Sets a model up as an owner of an edit grid does; the check records what
// it was handed and refuses amounts above the row's balance.
struct Owner {
    // Each entry reads row:field=text with the text as it was handed in, before the check rewrites
    // or clears it. Comparing the whole list proves both what was asked and that nothing was asked
    // twice.
    QStringList checked;
    // Refusal by this switch comes after the logging, so a test can still count how often the
    // check was asked.
    bool refuseAll = false;

    // The check keeps a pointer to this Owner and a reference to the model, so both must live as
    // long as the check can be called. The fixtures below declare the owner ahead of whatever
    // holds the model, so that it is destroyed later.
    void setUp(VouchListModel& m)
    {
        m.setColumns(layout());
        m.setMoneyFields({kBalance, kSettle, kZk});
        m.setColFormat(kBalance, QStringLiteral("#,##0.00"));
        m.setColFormat(kDate, QStringLiteral("yyyy-mm-dd"));
        m.setColumnEditor(kSettle, Editor::number(2));
        m.setColumnEditor(kZk, Editor::number(2));
        // The limit counts bytes, and a Chinese character takes two of them, so six bytes hold
        // three such characters.
        m.setColumnEditor(kDigest, Editor::text(6));
        m.setColumnEditor(kStyle, Editor::dropDown({QStringLiteral("1  现金"), QStringLiteral("2  支票")}, 20));
        m.setColumnEditor(kCode, Editor::reference(40));
        m.bind(bills());
        // The text comes by reference and works in both directions: what the check leaves in it is
        // stored when it answers true, and is handed back to the editor when it answers false.
        m.setCellCheck([this, &m](int row, const QString& field, QString& text) {
            checked << QStringLiteral("%1:%2=%3").arg(row).arg(field, text);
            if (refuseAll) return false;
            // Other columns are taken as typed; only the settlement amount has a rule of its own.
            if (field != kSettle) return true;
            // The fixed C locale keeps the comma as group sign and the point as decimal sign on
            // any machine, so 1,300 reads as thirteen hundred whatever the system's regional
            // settings.
            const std::optional<Money> v = Money::parse(text, QLocale::c());
            if (!text.isEmpty() && !v) {
                text.clear();  // as an unreadable amount is answered
                return false;
            }
            // An amount equal to the balance passes, so 234.5 is taken in row 4 and 999 is not.
            // The refused text is left alone here, unlike the unreadable one above, so the user
            // can correct it. In row 2, where the balance is empty, a zero is accepted.
            if (v && *v > Money::fromVariant(m.value(row, kBalance))) return false;
            // A taken amount is written back formatted, and the discount
            // beside it follows.
            text = v ? v->toGroupedString(2) : QString();
            // This writes to a second cell while the edit of the first is still being decided. The
            // write does not come back through the check, so the log shows the settlement entry
            // alone. An emptied settlement empties the discount as well.
            m.setText(row, kZk, v ? QStringLiteral("1.00") : QString());
            return true;
        });
    }
};

// Member order matters: the tester needs a constructed model, and destruction runs backwards, so
// the tester goes first, then the model, then the owner its check points to. As the tester is
// attached before setUp(), it also watches the columns being set and the rows being bound, and in
// fatal mode an inconsistent model signal aborts the run.
struct EditFixture {
    Owner owner;
    VouchListModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    EditFixture()
    {
        owner.setUp(model);
        model.setEditMode(true);
    }
    // Rows() counts the header row 0 and the data rows but not the totals row, so with bills() the
    // loop covers rows 1 to 4.
    QStringList column(const QString& field) const
    {
        QStringList out;
        for (int r = 1; r < model.Rows(); ++r) out << model.displayText(r, field);
        return out;
    }
};

TEST(VouchListEditModelTest, WithoutEditModeEveryEditIsRefused)
{
    Owner owner;
    VouchListModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    owner.setUp(m);
    // Model indexes count data rows from 0 while the list's own calls count from 1, so index row 0
    // and list row 1 are the same cell here.
    const QModelIndex settle = m.index(0, m.columnOf(kSettle));
    EXPECT_FALSE(m.flags(settle).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(m.setData(settle, QStringLiteral("1"), Qt::EditRole));
    EXPECT_FALSE(m.isCellEditable(1, kSettle));
    EXPECT_FALSE(m.editCell(1, kSettle, QStringLiteral("1")));
    // No background is given at all outside edit mode; the white of input cells belongs to edit
    // mode only.
    EXPECT_FALSE(m.data(settle, Qt::BackgroundRole).isValid());
    EXPECT_TRUE(owner.checked.isEmpty());
    EXPECT_EQ(m.text(1, kSettle), QString());

    // Switched on, the same cell takes input.
    m.setEditMode(true);
    EXPECT_TRUE(m.flags(settle).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(m.setData(settle, QStringLiteral("100"), Qt::EditRole));
    EXPECT_EQ(m.displayText(1, kSettle), QStringLiteral("100.00"));
}

TEST(VouchListEditModelTest, ARefusedEditLeavesCellsAndTotalsAsTheyWere)
{
    EditFixture f;
    VouchListModel& m = f.model;
    // An accepted amount goes in first so that the refusal has a stored value, a discount and a
    // total it could damage.
    ASSERT_TRUE(m.editCell(1, kSettle, QStringLiteral("1000")));
    // The spy starts after the accepted edit, so the signals of that edit are not counted and a
    // plain zero can be expected below.
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    QString held;
    // Above the balance of 1,234.50.
    EXPECT_FALSE(m.editCell(1, kSettle, QStringLiteral("1,300"), &held));
    EXPECT_EQ(held, QStringLiteral("1,300"));
    EXPECT_EQ(m.displayText(1, kSettle), QStringLiteral("1,000.00"));
    EXPECT_EQ(m.moneySum(kSettle), Money::fromWhole(1000));
    EXPECT_EQ(changed.count(), 0);
    // The check's own text comes back with a refusal.
    EXPECT_FALSE(m.editCell(2, kSettle, QStringLiteral("1.2.3"), &held));
    EXPECT_EQ(held, QString());
    EXPECT_EQ(m.text(2, kSettle), QString());
    EXPECT_EQ(f.owner.checked, (QStringList{QStringLiteral("1:iSettle=1000"), QStringLiteral("1:iSettle=1,300"),
                                            QStringLiteral("2:iSettle=1.2.3")}));
}

TEST(VouchListEditModelTest, AnAcceptedEditStoresTheChecksTextAndTheCellsItWrote)
{
    EditFixture f;
    VouchListModel& m = f.model;
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(m.editCell(1, kSettle, QStringLiteral("1234.5")));
    // Row 4 is edited as well so that the totals have to add two rows: 1,234.50 and 0.50 give
    // 1,235.00, and two discounts of 1.00 give 2.
    ASSERT_TRUE(m.editCell(4, kSettle, QStringLiteral("0.5")));
    EXPECT_EQ(m.displayText(1, kSettle), QStringLiteral("1,234.50"));
    // The stored value is the scaled integer, ten thousand to the unit, and not the formatted text
    // that the check returned.
    EXPECT_EQ(m.value(1, kSettle).toLongLong(), 12345000);
    // The discount the check wrote meanwhile, and both totals.
    EXPECT_EQ(f.column(kZk), (QStringList{QStringLiteral("1.00"), QString(), QString(), QStringLiteral("1.00")}));
    EXPECT_EQ(m.displayText(m.TotalsRow(), kSettle), QStringLiteral("1,235.00"));
    EXPECT_EQ(m.moneySum(kZk), Money::fromWhole(2));
    // The totals row was told of each change.
    const int totals = m.rowCount() - 1;
    // A signal counts when its span of rows includes the totals row, whether it names that row
    // alone or a range reaching down to it. One such signal is enough for this expectation.
    EXPECT_TRUE(std::any_of(changed.begin(), changed.end(), [totals](const QList<QVariant>& a) {
        return a[0].toModelIndex().row() <= totals && a[1].toModelIndex().row() >= totals;
    }));
    // Emptying the cell empties it (no zero stays behind), the discount too.
    ASSERT_TRUE(m.editCell(1, kSettle, QString()));
    // Null and zero differ here: a zero would show as an amount in a cell the user had emptied.
    // The total falls back to row 4's 0.50, that is 50 cents.
    EXPECT_TRUE(m.value(1, kSettle).isNull());
    EXPECT_EQ(m.displayText(1, kZk), QString());
    EXPECT_EQ(m.moneySum(kSettle), Money::fromCents(50));
}

TEST(VouchListEditModelTest, LockedCellsTheTotalsRowAndColumnsWithoutEditorRefuse)
{
    EditFixture f;
    VouchListModel& m = f.model;
    // The lock is set on a single cell; the case for row 4 shows that the rest of the column stays
    // open.
    m.setCellLocked(2, kSettle, true);
    EXPECT_TRUE(m.isCellLocked(2, kSettle));
    struct Case {
        const char* name;
        int row;
        QString field;
        bool editable;
    };
    const Case cases[] = {
        {"open amount cell", 1, kSettle, true}, {"locked cell", 2, kSettle, false},
        {"same column, other row", 4, kSettle, true}, {"totals row", m.TotalsRow(), kSettle, false},
        {"header row", 0, kSettle, false},      {"column without editor", 1, kBalance, false},
        {"unknown column", 1, QStringLiteral("nothing"), false}, {"text", 1, kDigest, true},
        {"drop-down", 1, kStyle, true},         {"reference", 1, kCode, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m.isCellEditable(c.row, c.field), c.editable);
        const int column = m.columnOf(c.field);
        // The header row and the unknown column have no model index, so flags and colour can only
        // be asked for the other cases. The totals row does have one and is included.
        if (column >= 0 && c.row >= 1 && c.row <= m.TotalsRow()) {
            const QModelIndex i = m.index(c.row - 1, column);
            EXPECT_EQ(m.flags(i).testFlag(Qt::ItemIsEditable), c.editable);
            // Cells that take input are white; the rest keep the list's colour.
            EXPECT_EQ(m.data(i, Qt::BackgroundRole).value<QColor>() == QColor(Qt::white), c.editable);
        }
        // The log is emptied for each case so that an entry from an earlier accepted edit cannot
        // pass for one of this case.
        f.owner.checked.clear();
        const bool taken = m.editCell(c.row, c.field, QStringLiteral("1"));
        EXPECT_EQ(taken, c.editable);
        EXPECT_EQ(f.owner.checked.isEmpty(), !c.editable);  // the check never sees them
    }
    EXPECT_EQ(m.text(2, kSettle), QString());
    EXPECT_EQ(m.displayText(m.TotalsRow(), kId), QString());
    m.setCellLocked(2, kSettle, false);
    // Zero is the amount to use for showing the lock is gone, because row 2 has no balance and the
    // check would turn down anything larger.
    EXPECT_TRUE(m.editCell(2, kSettle, QStringLiteral("0")));
}

TEST(VouchListEditModelTest, EditorsLetThroughWhatTheyTake)
{
    struct Case {
        const char* name;
        Editor editor;
        QString typed;
        QString taken;
    };
    // Thirty-five digits, five more than a number entry holds, so the expected result is the first
    // thirty.
    const QString thirtyFive = QStringLiteral("12345678901234567890123456789012345");
    const Case cases[] = {
        {"number keeps digits, signs, groups and points unchanged", Editor::number(2), QStringLiteral("-1,2.3.4"),
         QStringLiteral("-1,2.3.4")},
        {"number drops letters and blanks", Editor::number(2), QStringLiteral(" 1a2 b3+e5 "), QStringLiteral("1235")},
        {"number drops wide digits", Editor::number(2), QStringLiteral("１2"), QStringLiteral("2")},
        {"number at most thirty characters", Editor::number(2), thirtyFive, thirtyFive.left(30)},
        {"text cut at its bytes", Editor::text(6), QStringLiteral("ab中文cd"), QStringLiteral("ab中文")},
        {"a wide character is never halved", Editor::text(5), QStringLiteral("中文中"), QStringLiteral("中文")},
        {"text within its bytes", Editor::text(6), QStringLiteral("中文"), QStringLiteral("中文")},
        {"text without limit", Editor::text(0), QStringLiteral("很长很长很长很长"), QStringLiteral("很长很长很长很长")},
        {"drop-down cut", Editor::dropDown({}, 4), QStringLiteral("1  现金"), QStringLiteral("1  ")},
        {"reference cut", Editor::reference(3), QStringLiteral("100201"), QStringLiteral("100")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cut falls between characters, never inside one. With five bytes, two Chinese
        // characters use four and a third would need six, so two remain. With four bytes, a digit
        // and two blanks use three and the next character would need five, so the blanks stay and
        // the character goes.
        EXPECT_EQ(VouchListModel::fitEntry(c.editor, c.typed), c.taken);
    }
    // editCell takes the text as the editor would, before the check.
    EditFixture f;
    // Four Chinese characters need eight bytes and the column takes six, so the last is dropped.
    // The log entry shows that the check already receives the shortened text.
    ASSERT_TRUE(f.model.editCell(1, kDigest, QStringLiteral("代垫运费")));
    EXPECT_EQ(f.owner.checked.last(), QStringLiteral("1:cDigest=代垫运"));
    EXPECT_EQ(f.model.text(1, kDigest), QStringLiteral("代垫运"));
    // The letter is filtered out first, the check then sees 100 and formats it. Without the filter
    // the check would find the text unreadable and refuse.
    ASSERT_TRUE(f.model.editCell(1, kSettle, QStringLiteral("1x00")));
    EXPECT_EQ(f.model.displayText(1, kSettle), QStringLiteral("100.00"));
}

TEST(VouchListEditModelTest, SortsDataRowsByTextAmountOrDateAndKeepsTheTotalsLast)
{
    struct Case {
        const char* name;
        QString field;
        VouchListModel::SortAs as;
        QStringList ids;
    };
    const Case cases[] = {
        {"text", kDigest, VouchListModel::SortAs::Text,
         {QStringLiteral("0002"), QStringLiteral("0003"), QStringLiteral("0004"), QStringLiteral("0001")}},
        {"amount, empty first", kBalance, VouchListModel::SortAs::Number,
         {QStringLiteral("0002"), QStringLiteral("0003"), QStringLiteral("0004"), QStringLiteral("0001")}},
        {"date, empty first", kDate, VouchListModel::SortAs::Date,
         {QStringLiteral("0002"), QStringLiteral("0003"), QStringLiteral("0004"), QStringLiteral("0001")}},
        {"number, text of a plain column", kId, VouchListModel::SortAs::Number,
         {QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003"), QStringLiteral("0004")}},
        {"grouped amount texts", kStyle, VouchListModel::SortAs::Number,
         {QStringLiteral("0004"), QStringLiteral("0003"), QStringLiteral("0001"), QStringLiteral("0002")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model for each case keeps the order left by one sort from influencing the next.
        EditFixture f;
        VouchListModel& m = f.model;
        // Digests that sort apart from the numbers; amounts as text with
        // groups in a plain column, one empty.
        const QStringList digests{QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        // Row 4 gets the empty text and must come first, then -3.00, 1,000.00 and 12,000.00, which
        // gives the order 0004, 0003, 0001, 0002.
        const QStringList texts{QStringLiteral("1,000.00"), QStringLiteral("12,000.00"), QStringLiteral("-3.00"),
                                QString()};
        for (int r = 1; r <= 4; ++r) {
            m.setText(r, kDigest, digests[r - 1]);
            m.setText(r, kStyle, texts[r - 1]);
        }
        m.setTicked(1, true);
        m.setCellLocked(1, kSettle, true);
        // Persistent indexes are what views hold on to across a sort, for the current cell for
        // instance. One follows a data row that moves, the other the totals row, which must stay
        // at model row 4.
        const QPersistentModelIndex first = m.index(0, 0);
        const QPersistentModelIndex totals = m.index(4, m.columnOf(kBalance));
        m.sortRows(c.field, c.as);
        QStringList ids;
        for (int r = 1; r < m.Rows(); ++r) ids << m.text(r, kId);
        EXPECT_EQ(ids, c.ids);
        // Tick, lock and the first row's place travel with the row.
        const int row1 = int(c.ids.indexOf(QStringLiteral("0001"))) + 1;
        EXPECT_EQ(m.tickedRows(), QList<int>{row1});
        EXPECT_TRUE(m.isCellLocked(row1, kSettle));
        EXPECT_EQ(VouchListModel::listRow(first.row()), row1);
        EXPECT_EQ(totals.row(), 4);
        EXPECT_EQ(m.displayText(m.TotalsRow(), kBalance), QStringLiteral("1,464.00"));
    }
    // Nothing to sort by: nothing moves.
    EditFixture f;
    f.model.sortRows(QStringLiteral("nothing"), VouchListModel::SortAs::Text);
    EXPECT_EQ(f.model.text(1, kId), QStringLiteral("0001"));
}

// --- the grid, through keys and the mouse

class VouchListEditTest : public ::testing::Test {
protected:
    // The keyboard tests depend on real focus, so the window must be exposed and activated before
    // a key is sent. The plain line edit beside the list gives the focus somewhere else to go.
    void SetUp() override
    {
        auto* box = new QHBoxLayout(&window);
        list = new VouchList(&window);
        other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("other"));
        box->addWidget(list, 1);
        box->addWidget(other);
        owner.setUp(list->model());
        list->model().setEditMode(true);
        window.resize(980, 260);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        list->view()->setFocus();
        QApplication::processEvents();
    }

    VouchListModel& model() { return list->model(); }
    QTableView* grid() { return list->view(); }
    QModelIndex at(int row, const QString& field) { return model().index(row - 1, model().columnOf(field)); }
    // The point is in viewport coordinates, so clicks built from it must be sent to the grid's
    // viewport and not to the grid itself.
    QPoint centre(int row, const QString& field) { return grid()->visualRect(at(row, field)).center(); }
    // The focus is set explicitly because key() sends to whichever widget has it, and after an
    // earlier step that may be the other control.
    void goTo(int row, const QString& field)
    {
        list->setCurrentCell(row, field);
        grid()->setFocus();
    }
    // Types into the current cell: the first key opens its editor.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            // The target is looked up again for each character: the first goes to the grid and
            // opens the editor, the following ones must reach that editor. For a drop-down they go
            // to its inner line edit, which is the part that takes text.
            QWidget* to = list->editor() ? list->editor() : grid();
            if (auto* combo = qobject_cast<QComboBox*>(to)) to = combo->lineEdit();
            // The character travels as the event's text with no key code, so Chinese characters
            // can be typed the same way as digits.
            QTest::sendKeyEvent(QTest::Press, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // A double-click as the mouse makes one: press, release, the double
    // click, release.
    void doubleClick(int row, const QString& field)
    {
        const QPoint p = centre(row, field);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(grid()->viewport(), Qt::LeftButton, {}, p);
        QApplication::processEvents();
    }
    // The marker text keeps a missing editor apart from an open one that is empty; both would
    // otherwise compare equal to an empty text.
    QString editorText() const
    {
        if (auto* combo = qobject_cast<QComboBox*>(list->editor())) return combo->currentText();
        auto* line = qobject_cast<QLineEdit*>(list->editor());
        return line ? line->text() : QStringLiteral("<no editor>");
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : grid();
        QTest::keyClick(to, k, mods);
        QApplication::processEvents();
    }

    // The owner comes ahead of the window on purpose. Members are destroyed in reverse order, so
    // the window and its child list are gone before the owner that the list's check points to.
    Owner owner;
    QWidget window;
    VouchList* list = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(VouchListEditTest, EnterTakesATypedNumberAndARefusedOneStaysInItsEditor)
{
    goTo(1, kSettle);
    type(QStringLiteral("1x234.5"));  // the letter never gets in
    ASSERT_TRUE(list->isEditing());
    EXPECT_EQ(editorText(), QStringLiteral("1234.5"));
    key(Qt::Key_Return);
    EXPECT_FALSE(list->isEditing());
    EXPECT_EQ(owner.checked, QStringList{QStringLiteral("1:iSettle=1234.5")});
    EXPECT_EQ(model().displayText(1, kSettle), QStringLiteral("1,234.50"));
    EXPECT_EQ(model().displayText(model().TotalsRow(), kSettle), QStringLiteral("1,234.50"));

    // Beyond the balance of row 4: refused, the editor keeps the text and
    // the focus, the model and the current cell stay.
    goTo(4, kSettle);
    // Row 4's balance is 234.50, so 999 is refused while remaining a readable number, which is why
    // its text is kept.
    type(QStringLiteral("999"));
    key(Qt::Key_Enter);
    ASSERT_TRUE(list->isEditing());
    EXPECT_EQ(editorText(), QStringLiteral("999"));
    EXPECT_EQ(QApplication::focusWidget(), list->editor());
    EXPECT_EQ(list->currentRow(), 4);
    EXPECT_EQ(model().text(4, kSettle), QString());
    EXPECT_EQ(model().moneySum(kSettle), Money::fromCents(123450));
    // A text the check cleared shows cleared.
    type(QStringLiteral(".5"));
    EXPECT_EQ(editorText(), QStringLiteral("999.5"));
    // Setting the text directly gives the check an unreadable amount in one step. The check clears
    // it and refuses, so the editor stays open but empty.
    list->setEditorText(QStringLiteral("1..2"));
    key(Qt::Key_Return);
    ASSERT_TRUE(list->isEditing());
    EXPECT_EQ(editorText(), QString());
    // F2 on a cell edits its text; Escape gives up the edit.
    key(Qt::Key_Escape);
    EXPECT_FALSE(list->isEditing());
    goTo(1, kSettle);
    key(Qt::Key_F2);
    EXPECT_EQ(editorText(), QStringLiteral("1,234.50"));
    key(Qt::Key_Escape);
    EXPECT_EQ(model().displayText(1, kSettle), QStringLiteral("1,234.50"));
}

TEST_F(VouchListEditTest, TabAndArrowsMoveOnlyOnceTheEditIsTaken)
{
    goTo(1, kSettle);
    owner.refuseAll = true;
    type(QStringLiteral("5"));
    for (Qt::Key k : {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Up}) {
        key(k);
        EXPECT_TRUE(list->isEditing());
        EXPECT_EQ(list->currentRow(), 1);
        EXPECT_EQ(list->currentField(), kSettle);
    }
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(list->currentField(), kSettle);
    // Four keys, four questions: every attempt to leave asks the check exactly once.
    EXPECT_EQ(owner.checked.size(), 4);
    owner.refuseAll = false;
    // Tab takes the amount and opens the next cell, which takes input.
    key(Qt::Key_Tab);
    EXPECT_EQ(model().displayText(1, kSettle), QStringLiteral("5.00"));
    EXPECT_EQ(list->currentField(), kZk);
    ASSERT_TRUE(list->isEditing());
    // The 1.00 was written by the check when it took the settlement amount, and the editor that
    // Tab opened already shows it.
    EXPECT_EQ(editorText(), QStringLiteral("1.00"));
    // One Backspace for each of the four characters of 1.00.
    for (int i = 0; i < 4; ++i) key(Qt::Key_Backspace);
    type(QStringLiteral("3"));
    key(Qt::Key_Down);
    // Down moves to the next row without opening an editor there, unlike Tab above.
    EXPECT_FALSE(list->isEditing());
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(model().displayText(1, kZk), QStringLiteral("3.00"));
}

TEST_F(VouchListEditTest, LeavingTheGridOrClickingAnotherCellEndsTheEdit)
{
    goTo(4, kSettle);
    type(QStringLiteral("999"));
    // Refused: the focus comes back to the editor.
    QTest::mouseClick(other, Qt::LeftButton);
    // Events are processed twice so that anything posted while handling the first round, such as a
    // change of focus, is done before the focus is compared.
    QApplication::processEvents();
    QApplication::processEvents();
    // The focus went away and came back, yet the check was asked only once.
    EXPECT_EQ(owner.checked, QStringList{QStringLiteral("4:iSettle=999")});
    ASSERT_TRUE(list->isEditing());
    EXPECT_EQ(QApplication::focusWidget(), list->editor());
    // A click on another cell leaves the current one where it is.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, centre(1, kId));
    QApplication::processEvents();
    EXPECT_TRUE(list->isEditing());
    EXPECT_EQ(list->currentRow(), 4);
    EXPECT_EQ(model().text(4, kSettle), QString());
    // Taken: the click moves on.
    list->setEditorText(QStringLiteral("200"));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, centre(1, kId));
    QApplication::processEvents();
    EXPECT_FALSE(list->isEditing());
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(model().displayText(4, kSettle), QStringLiteral("200.00"));
    // Leaving for another control takes an acceptable edit.
    goTo(2, kDigest);
    type(QStringLiteral("运费"));
    QTest::mouseClick(other, Qt::LeftButton);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(list->isEditing());
    EXPECT_EQ(model().text(2, kDigest), QStringLiteral("运费"));
    EXPECT_EQ(QApplication::focusWidget(), other);
}

TEST_F(VouchListEditTest, DoubleClickAndSpaceActivateDataRowsOnly)
{
    QSignalSpy activated(list, &VouchList::cellActivated);
    QSignalSpy doubled(list, &VouchList::rowDoubleClicked);
    doubleClick(2, kBalance);
    // The totals row raises the list's general double-click signal but no activation, which is why
    // the two counts below are made up differently.
    doubleClick(model().TotalsRow(), kBalance);
    goTo(3, kId);
    key(Qt::Key_Space);
    goTo(model().TotalsRow(), kId);
    key(Qt::Key_Space);
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated[0], (QList<QVariant>{2, kBalance}));
    EXPECT_EQ(activated[1], (QList<QVariant>{3, kId}));
    EXPECT_EQ(doubled.count(), 2);  // the list's own signal, totals row included
    EXPECT_FALSE(list->isEditing());
    // Not while a cell is being edited: a space there is typed text.
    goTo(1, kDigest);
    type(QStringLiteral("a b"));
    EXPECT_EQ(editorText(), QStringLiteral("a b"));
    EXPECT_EQ(activated.count(), 2);
    key(Qt::Key_Return);
    // A double-click on a cell that takes input opens its editor too.
    doubleClick(2, kSettle);
    EXPECT_EQ(activated.count(), 3);
    EXPECT_TRUE(list->isEditing());
}

TEST_F(VouchListEditTest, HeaderClicksNameTheColumnOnceAPendingEditIsTaken)
{
    QSignalSpy clicked(list, &VouchList::headerClicked);
    QHeaderView* header = grid()->horizontalHeader();
    // The click is aimed at the middle of the section; near an edge the header could take it as
    // the start of a resize.
    const auto click = [&](const QString& field) {
        const int c = model().columnOf(field);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
        QApplication::processEvents();
    };
    click(kDate);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toString(), kDate);
    goTo(4, kSettle);
    type(QStringLiteral("999"));
    click(kBalance);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(list->isEditing());
    // The owner sorts on a click; the current cell goes with its row.
    QObject::connect(list, &VouchList::headerClicked, list,
            [this](const QString& field) { model().sortRows(field, VouchListModel::SortAs::Number); });
    list->setEditorText(QStringLiteral("20"));
    click(kBalance);
    EXPECT_EQ(clicked.count(), 2);
    // Sorted by balance, the empty one of 0002 comes first and 0004 with 234.50 lands in row 3.
    // The current cell must have followed it there, with the 20 taken before the sort.
    EXPECT_EQ(model().text(1, kId), QStringLiteral("0002"));
    EXPECT_EQ(model().text(list->currentRow(), kId), QStringLiteral("0004"));
    EXPECT_EQ(model().displayText(list->currentRow(), kSettle), QStringLiteral("20.00"));
}

TEST_F(VouchListEditTest, F2AndTheButtonOfAReferenceCellAskForTheReference)
{
    QSignalSpy asked(list, &VouchList::referenceClicked);
    // The handler answers while the signal is being sent, as an owner with a modal selection
    // window would. That works only if the editor is already open when the signal goes out.
    QObject::connect(list, &VouchList::referenceClicked, list,
            [this](int, const QString&) { list->setEditorText(QStringLiteral("1002")); });
    goTo(2, kCode);
    key(Qt::Key_F2);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked[0], (QList<QVariant>{2, kCode}));
    ASSERT_TRUE(list->isEditing());
    EXPECT_EQ(editorText(), QStringLiteral("1002"));
    key(Qt::Key_Return);
    EXPECT_EQ(model().text(2, kCode), QStringLiteral("1002"));
    // The button beside the cell.
    goTo(3, kCode);
    type(QStringLiteral("55"));
    // The button is a child of the editor itself, so it can be found only while the cell is being
    // edited.
    QToolButton* button = list->editor()->findChild<QToolButton*>();
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(asked.count(), 2);
    EXPECT_EQ(asked[1], (QList<QVariant>{3, kCode}));
    EXPECT_EQ(editorText(), QStringLiteral("1002"));
    // F2 elsewhere edits the cell and asks nothing.
    key(Qt::Key_Return);
    goTo(3, kDigest);
    key(Qt::Key_F2);
    EXPECT_TRUE(list->isEditing());
    EXPECT_EQ(asked.count(), 2);
}

TEST_F(VouchListEditTest, ADropDownChoiceIsReportedAndTakenWhenTheCellIsLeft)
{
    QSignalSpy chosen(list, &VouchList::dropDownChosen);
    goTo(1, kStyle);
    key(Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(list->editor());
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 2);
    // From the opened list, by keys.
    combo->showPopup();
    QApplication::processEvents();
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QApplication::processEvents();
    // The pointer is compared, not just the editing state, to show that the same editor survived
    // the choice and was not closed and reopened.
    ASSERT_EQ(list->editor(), combo);  // the choice is still being edited
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0], (QList<QVariant>{1, kStyle, QStringLiteral("2  支票")}));
    // Up and Down on the closed drop-down choose too, and move no row.
    key(Qt::Key_Up);
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen[1][2].toString(), QStringLiteral("1  现金"));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(list->isEditing());
    // The signal reports a choice at once, but the model stays empty until the cell is left.
    EXPECT_EQ(model().text(1, kStyle), QString());
    key(Qt::Key_Return);
    EXPECT_FALSE(list->isEditing());
    EXPECT_EQ(model().text(1, kStyle), QStringLiteral("1  现金"));
    // Typed text in a byte-limited editor is cut as it comes.
    goTo(2, kDigest);
    type(QStringLiteral("ab代垫运费"));
    // Two letters and two Chinese characters fill the six bytes; a third character would need
    // eight and is dropped while typing.
    EXPECT_EQ(editorText(), QStringLiteral("ab代垫"));
}

TEST_F(VouchListEditTest, EndEditAnswersWhetherThePendingEditWasTaken)
{
    EXPECT_TRUE(list->endEdit());  // nothing pending
    goTo(4, kSettle);
    type(QStringLiteral("999"));
    other->setFocus();  // as a tool button of the window would not take it
    // No events are processed between the change of focus and this call, so endEdit() itself has
    // to settle the edit and give the answer.
    EXPECT_FALSE(list->endEdit());
    EXPECT_TRUE(list->isEditing());
    EXPECT_EQ(model().text(4, kSettle), QString());
    // Exactly the balance of row 4, the largest amount the check takes.
    list->setEditorText(QStringLiteral("234.5"));
    EXPECT_TRUE(list->endEdit());
    EXPECT_FALSE(list->isEditing());
    EXPECT_EQ(model().displayText(4, kSettle), QStringLiteral("234.50"));
    // Moving the current row from the window ends the edit the same way.
    goTo(4, kSettle);
    type(QStringLiteral("999"));
    list->setCurrentRow(1);
    EXPECT_EQ(list->currentRow(), 4);
    EXPECT_TRUE(list->isEditing());
    // Row 1's settlement cell would take input; it is the refused edit in row 4 that stands in the
    // way.
    EXPECT_FALSE(list->openEditor(1, kSettle));
    // A cell that takes no input opens no editor.
    key(Qt::Key_Escape);
    EXPECT_FALSE(list->openEditor(1, kBalance));
    EXPECT_TRUE(list->openEditor(2, kSettle));
    EXPECT_EQ(QApplication::focusWidget(), list->editor());
    // A refill drops the pending edit with the rows.
    type(QStringLiteral("7"));
    // Row 2 has no balance, so the check would refuse this 7. The refill does not wait for such an
    // answer: the edit is gone and the cell is empty.
    model().bind(bills());
    QApplication::processEvents();
    EXPECT_FALSE(list->isEditing());
    EXPECT_TRUE(list->endEdit());
    EXPECT_EQ(model().text(2, kSettle), QString());
}

TEST_F(VouchListEditTest, AListWithoutEditModeOpensNoEditor)
{
    // SetUp() switched edit mode on, so this also covers switching it off on a list already shown.
    model().setEditMode(false);
    QSignalSpy activated(list, &VouchList::cellActivated);
    goTo(1, kSettle);
    type(QStringLiteral("5"));
    key(Qt::Key_F2);
    doubleClick(1, kSettle);
    EXPECT_FALSE(list->isEditing());
    EXPECT_EQ(model().text(1, kSettle), QString());
    EXPECT_TRUE(owner.checked.isEmpty());
    // Activation does not depend on edit mode; the typed 5 and F2 add nothing to the count.
    EXPECT_EQ(activated.count(), 1);  // the double-click
    // Space on the tick cell still ticks.
    goTo(2, VouchListModel::kSelCol);
    key(Qt::Key_Space);
    EXPECT_EQ(model().tickedRows(), QList<int>{2});
}

// A picture of an edit grid for a look without a display: saved when
// ARAP_SCREENSHOT_DIR names a folder.
TEST_F(VouchListEditTest, Screenshot)
{
    // The picture shows the different kinds of cell together: a locked one, one with a taken
    // amount and its discount, and one with its editor still open.
    model().setCellLocked(3, kSettle, true);
    ASSERT_TRUE(model().editCell(1, kSettle, QStringLiteral("1000")));
    goTo(4, kSettle);
    type(QStringLiteral("12.5"));
    QApplication::processEvents();
    const QImage image = window.grab().toImage();
    // The picture is taken and tested on every run; only the saving depends on the environment
    // variable.
    EXPECT_FALSE(image.isNull());
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        // A named folder that cannot be written to fails the test instead of passing without a
        // picture.
        EXPECT_TRUE(image.save(QDir(dir).filePath(QStringLiteral("list-edit-mode.png"))));
    }
}

}  // namespace
