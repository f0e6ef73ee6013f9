#pragma once
// The voucher window: one voucher at a time of the list it was opened on
// (the waiting vouchers, one stored voucher, or every voucher of the year),
// its head (type, number, date, attached documents), its lines in the
// editable list control with a "合计" row, and maker, auditor and
// bookkeeper. The lines' edit switches decide what may be changed; saving
// goes through the voucher store, whose callback is the component's Save.
#include "platform/gl/GlVouchers.h"
#include "platform/session/Session.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace arap {

class IReferRunner;

class VouchList;
class ZzPub;

class frmPz : public QDialog {
    Q_OBJECT
public:
    enum class Use { Waiting, Modify, View, Browse };
    using SaveHandler = std::function<bool(const RecordSet& lines)>;

    frmPz(const Session& s, std::shared_ptr<ZzPub> zz, const QString& controlText, Use use,
          std::vector<GlVoucher> vouchers, QWidget* parent = nullptr);
    ~frmPz() override;

    void setSaveHandler(SaveHandler h) { m_onSave = std::move(h); }
    void setReferRunner(std::shared_ptr<IReferRunner> r) { m_referRunner = std::move(r); }
    void showMessage(const QString& text);

    // --- what the user does, as the tool bar and the grid do it
    // Each answers false when the voucher, the line or the switch refuses.
    bool save();
    bool addLine();
    bool deleteLine(int row);
    bool editCell(int row, const QString& field, const QString& text);
    bool setDateText(const QString& text);
    bool setVoucherType(const QString& csign);
    bool setAttached(int count);
    // F2 in the account cell: the account reference; true when one was taken.
    bool referAccount(int row);
    // The voucher shown, as a voucher book prints it: 0 prints, 1
    // previews, 2 outputs to a PDF or CSV file.
    void printVoucher(int mode);
    void first();
    void previous();
    void next();
    void last();

    // --- what the window shows
    int count() const { return int(m_vouchers.size()); }
    int index() const { return m_index; }
    const GlVoucher& current() const { return m_vouchers.at(size_t(m_index)); }
    VouchList* grid() const { return m_grid; }
    bool cellEditable(int row, const QString& field) const;
    QString statusText() const;
    QString numberText() const;
    // Where the shown voucher stands among those open: "第 n 张 / 共 m 张".
    QString positionText() const;
    QString dateText() const;
    bool voidShown() const;
    bool readOnly() const;
    QAction* action(const QString& caption) const;

private:
    void buildColumns();
    void showVoucher();
    void takeGrid();
    void applyRights();
    bool checkCell(int row, const QString& field, QString& text);
    QString accountName(const QString& code) const;
    QString printTail() const;

    Session m_s;
    std::shared_ptr<IReferRunner> m_referRunner;
    std::shared_ptr<ZzPub> m_zz;
    GlVoucherStore m_store;
    QString m_control;
    Use m_use;
    std::vector<GlVoucher> m_vouchers;
    int m_index = 0;
    // The last waiting voucher was saved: it stays in sight, read-only.
    bool m_done = false;
    SaveHandler m_onSave;
    // The grid's texts as bound, per row: a cell the user did not change
    // leaves its line's column as it came.
    std::vector<QHash<QString, QString>> m_bound;
    QStringList m_remarkColumns;

    QToolBar* m_bar = nullptr;
    QLabel* m_title = nullptr;
    QComboBox* m_type = nullptr;
    QLabel* m_number = nullptr;
    QLabel* m_position = nullptr;
    QLineEdit* m_date = nullptr;
    QPushButton* m_dateButton = nullptr;
    QLineEdit* m_attached = nullptr;
    QLabel* m_void = nullptr;
    VouchList* m_grid = nullptr;
    QLabel* m_maker = nullptr;
    QLabel* m_checker = nullptr;
    QLabel* m_booker = nullptr;
    QLabel* m_status = nullptr;
};

}  // namespace arap
