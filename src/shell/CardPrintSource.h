#pragma once
// What card printing needs from the card layer: the print template of a
// card number and the texts of one document. The card layer installs its
// source in Globals::gCardPrint.
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace arap {

struct CardPrintField {
    QString key;      // field name in the document's texts
    QString caption;  // printed before the value
};

struct CardPrintColumn {
    QString key;
    QString caption;
    int width = 250;  // tenths of a millimetre
    int align = 0;    // 0 left, 1 right, 2 centred
};

struct CardPrintTemplate {
    QString title;
    int headColumns = 3;  // head fields per printed line
    QList<CardPrintField> head;
    QList<CardPrintColumn> body;
    QList<CardPrintField> tail;
    int paperCode = 9;  // paper code as in PrintEx ("9" A4)
    bool landscape = false;
};

// The texts of one document, already formatted for printing.
struct CardPrintData {
    QHash<QString, QString> head;
    QList<QHash<QString, QString>> body;
};

class CardPrintSource {
public:
    virtual ~CardPrintSource() = default;
    virtual std::optional<CardPrintTemplate> printTemplate(const QString& cardNum) = 0;
    virtual std::optional<CardPrintData> cardData(const QString& cardNum, const QString& key) = 0;
    // Opens the print template designer of the card; false when there is none.
    virtual bool designTemplate(const QString& cardNum) = 0;
};

}  // namespace arap
