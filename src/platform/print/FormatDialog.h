#pragma once
// The grid print control's format window: paper, margins, title and body
// fonts, row height, repeated header rows, and each column's width and
// alignment. Accepting it writes the changes into the format document.
#include <QDialog>
#include <QDomDocument>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QTableWidget;

namespace arap::print {

class FormatDialog : public QDialog {
    Q_OBJECT
public:
    // columnCaptions: one per printed column, in order.
    FormatDialog(const QDomDocument& format, const QStringList& columnCaptions, QWidget* parent = nullptr);

    // The format with the window's settings applied.
    QDomDocument result() const;

private:
    QDomDocument m_format;
    QStringList m_captions;
    QComboBox* m_paper;
    QComboBox* m_orientation;
    QDoubleSpinBox* m_margins[4];  // top, bottom, left, right (mm)
    QCheckBox* m_printTitle;
    QComboBox* m_titleFont;
    QDoubleSpinBox* m_titleSize;
    QCheckBox* m_titleBold;
    QComboBox* m_bodyFont;
    QDoubleSpinBox* m_bodySize;
    QDoubleSpinBox* m_rowHeight;  // mm
    QCheckBox* m_repeatHead;
    QTableWidget* m_columns;
};

}  // namespace arap::print
