#pragma once
// The bill design: the display and print templates of every card number.
// For the template chosen the user picks the fields and columns shown,
// their captions, order and widths, and which must be filled; copies a
// template into a new one, makes one the default, names the operators who
// may use it, and sets the rule colours of the cards.
#include "platform/suite/CardTemplates.h"

#include <QAbstractTableModel>
#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

namespace arap {

// The fields of the template being designed, in their order per section.
class BillDesignItems : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Shown, Section, Field, ItemName, Caption, Width, Required, ColumnCount };

    // Widths are pixels on display templates, tenths of a millimetre on
    // print templates.
    void setItems(QList<CardTemplateItem> items, bool printTemplate = false);
    // The fields with their order renumbered per section.
    QList<CardTemplateItem> items() const;
    bool isDirty() const { return m_dirty; }
    void setClean() { m_dirty = false; }
    // Moves a field up or down among those of its section; the new row,
    // or -1 when it cannot move.
    int move(int row, int by);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QList<CardTemplateItem> m_items;
    bool m_dirty = false;
    bool m_printTemplate = false;
};

class frmBillDesign : public QDialog {
    Q_OBJECT
public:
    explicit frmBillDesign(QWidget* parent = nullptr);

    // Shows the card number's templates, the first of the kind chosen.
    void selectCard(const QString& cardNum, int kind = kDisplayTemplate);
    // Shows a template; asks first when the one shown has unsaved changes
    // (false when the user stays).
    bool selectTemplate(int vtId);
    int templateId() const { return m_vtId; }
    bool isDirty() const;
    // Stores the template shown; false after the refusal was shown.
    bool save();

    BillDesignItems* items() const { return m_items; }
    QTableView* grid() const { return m_grid; }

protected:
    void reject() override;

private:
    CardTemplates store() const;
    void loadCards();
    void loadTemplates();
    // Lists the card's templates again and shows the one given.
    void loadTemplatesKeeping(int vtId);
    void fillTemplateList();
    void showTemplate(int vtId);
    // Saves or drops unsaved changes as the user answers: false on Cancel.
    bool settle();
    void moveCurrent(int by);
    void copyTemplate();
    void makeDefault();
    void chooseUsers();
    void chooseRuleColor(int which);

    QComboBox* m_cards = nullptr;
    QListWidget* m_templates = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_title = nullptr;
    QTableView* m_grid = nullptr;
    BillDesignItems* m_items = nullptr;
    int m_vtId = 0;
    int m_cardIndex = -1;
    bool m_headerDirty = false;
    bool m_loading = false;
};

}  // namespace arap
