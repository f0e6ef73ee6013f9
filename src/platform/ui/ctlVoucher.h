#pragma once
// The card control every card window shows its document on: the title,
// the head fields laid out by the display template, the grid of lines with
// a totals row, and the fields below it. It edits like a spreadsheet: Enter
// takes the entry and moves on to the next field or cell open to entry
// (past the last cell of the last line a new line starts while editing),
// Tab and Shift+Tab go one shown cell on or back, F2 edits the
// current cell, typing starts an entry, F4 (or the "…" button) opens the
// reference of the field, and a code typed that is not a code of its
// archive goes to the reference with the text typed.
//
// Everything the control knows lives in its VoucherModel; the card window
// answers the control's events (VoucherModel.h) and calls the operations
// below.
#include "platform/ui/VoucherModel.h"

#include <QPoint>
#include <QHash>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QLabel;
class QPrinter;
class QLineEdit;
class QTableView;
class QVBoxLayout;

namespace arap {

namespace print {
class ReportDocument;
}
class VoucherGrid;
class VoucherTotalsBar;

class ctlVoucher : public QWidget {
    Q_OBJECT
public:
    explicit ctlVoucher(QWidget* parent = nullptr);
    ~ctlVoucher() override;

    VoucherModel& model() { return *m_model; }
    const VoucherModel& model() const { return *m_model; }

    // --- what the card windows call
    void setTemplate(const RecordSet& layout) { m_model->setTemplate(layout); }
    void setVoucherData(const QDomDocument& head, const QDomDocument& body) { m_model->setVoucherData(head, body); }
    void getVoucherData(QDomDocument& head, QDomDocument& body) const { m_model->getVoucherData(head, body); }
    void newVoucher(int mode, const QDomDocument& head, const QDomDocument& body) { m_model->newVoucher(mode, head, body); }
    bool headCheck(QString& message) const { return m_model->headCheck(message); }
    bool bodyCheck(QString& message) const { return m_model->bodyCheck(message); }
    int voucherState() const { return m_model->voucherState(); }
    int editMode() const { return m_model->editMode(); }
    void setEditMode(int mode) { m_model->setEditMode(mode); }
    void enableField(const QString& key, bool enabled) { m_model->enableField(key, enabled); }
    void setFieldDecimals(int section, const QString& key, int places) { m_model->setFieldDecimals(section, key, places); }
    QString headText(const QString& key) const { return m_model->headText(key); }
    void setHeadText(const QString& key, const QString& value) { m_model->setHeadText(key, value); }
    QString bodyText(int line, const QString& key) const { return m_model->bodyText(line, key); }
    void setBodyText(int line, const QString& key, const QString& value) { m_model->setBodyText(line, key, value); }
    int rowCount() const { return m_model->rowCount(); }
    int addLine();
    // Deletes the current line (the line given, when one is).
    bool deleteLine(int line = 0);
    bool replaceLine(int line, const QDomDocument& oneRow) { return m_model->replaceLine(line, oneRow); }
    void setBillFormat(const QString& format) { m_model->setBillFormat(format); }
    QString title() const { return m_model->title(); }
    void setTitle(const QString& title) { m_model->setTitle(title); }
    QFont titleFont() const { return m_model->titleFont(); }
    QColor titleColor() const { return m_model->titleColor(); }
    void setTitleColor(const QColor& color) { m_model->setTitleColor(color); }
    bool summaryMode() const { return m_model->summaryMode(); }
    void setSummaryMode(bool on) { m_model->setSummaryMode(on); }
    void setRuleColors(quint32 head, quint32 body) { m_model->setRuleColors(head, body); }
    void setAutoFillRelations(const RecordSet& relations) { m_model->setAutoFillRelations(relations); }
    VoucherField voucherField(const QString& key) const { return m_model->voucherField(key); }
    VoucherField bodyField(int column) const { return m_model->bodyField(column); }
    ItemState itemState(const QString& key, int section) const { return m_model->itemState(key, section); }
    void setEvents(VoucherEvents* events) { m_model->setEvents(events); }
    void setDataSource(std::shared_ptr<DefaultDataSource> source) { m_model->setDataSource(std::move(source)); }

    // Puts the cursor in the first head field open to entry (a new or
    // copied card); the lines when the head has none.
    void focusFirstField();

    // Whether a cell of the lines is being entered.
    bool isEditingCell() const;
    // How many keys typed on cells that take no entry were refused (with
    // a beep) since the control was made.
    int refusedKeys() const;
    // The current line (1-based; 0 when none).
    int currentLine() const;
    void setCurrentLine(int line);

    // Prints or previews the shown document with a print template and its
    // fixed data (clsVoucherTemplate); false when the print audit refused
    // or the user cancelled; the preview prints too. Output writes it to a
    // PDF or CSV file by the path's ending (the path, or one the user
    // chooses in the output dialog).
    bool print(const RecordSet& templateData, const RecordSet& fixedData, bool preview);
    bool output(const RecordSet& templateData, const RecordSet& fixedData, const QString& path = QString());

    // The widgets, for the windows' layout and for tests.
    QLabel* titleLabel() const { return m_title; }
    QWidget* headEditor(const QString& key) const;
    QTableView* grid() const;

signals:
    // The control's own refusal of an entry (not a number, too long ...).
    void refused(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class VoucherGrid;
    friend class VoucherDelegate;

    void rebuild();
    void refreshHead();
    void refreshEditor(const QString& key);
    void refreshStates();
    void applyTitle();
    void applyRules();
    bool commitHead(const QString& key);
    void referHead(const QString& key);
    void focusAfterHead(const QString& key);
    void focusBeforeHead(const QString& key);
    bool focusHeadFrom(int from, int step);
    void showRefusal(QWidget* at, const QString& message);
    QString editorText(QWidget* editor) const;
    void setEditorText(QWidget* editor, const QString& text);
    // The title the print carries, after the card's answer to its XML.
    QString printTitle(const RecordSet& fixedData);
    bool printAudit();
    // The print dialog, then the document on the chosen printer.
    bool printOn(const print::ReportDocument& doc, QPrinter& printer);

    VoucherModel* m_model = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_headBox = nullptr;
    QGridLayout* m_headGrid = nullptr;
    QWidget* m_footBox = nullptr;
    QGridLayout* m_footGrid = nullptr;
    VoucherGrid* m_grid = nullptr;
    QPoint m_keptCell{-1, -1};  // current cell across a model reset (column, row)
    VoucherTotalsBar* m_totals = nullptr;
    QHash<QString, QPointer<QWidget>> m_editors;  // by lower-case key
    QStringList m_headOrder;                       // head keys as laid out
    bool m_committing = false;
};

}  // namespace arap
