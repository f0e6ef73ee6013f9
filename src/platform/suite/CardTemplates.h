#pragma once
// The display and print templates of the cards, kept in the account
// database per card number ("AR04", "AR_R", "07", ...): which templates an
// operator may use, the template a new card starts with, the default of a
// card number, the template lists of a card window, and the layout handed
// to the card control. The bill design edits them through here too.
//
// A template without rights rows is open to every operator; otherwise only
// the operators listed (and supervisors) may use it. Viewing a stored
// document uses the template it was saved with, or the card number's
// default, without a rights check.
#include "platform/db/RecordSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace arap {

class Db;

// Kinds of a template (arap_CardTemplate.iKind); the template lists of the
// public service ask for kind 0 (display) or -1 (print).
inline constexpr int kDisplayTemplate = 0;
inline constexpr int kPrintTemplate = 1;

// What the cards say when the operator may use no template.
inline const QString kNoCardTemplateRight = QStringLiteral("对不起,您没有使用该单据模版的权限!");
inline const QString kNoPrintTemplateRight = QStringLiteral("对不起，您没有打印模版权限。");

struct CardTemplateInfo {
    int vtId = 0;
    QString cardNum;
    QString name;
    int kind = kDisplayTemplate;
    bool isDefault = false;
    QString title;
    QString fixedData;  // print page and printer capabilities (XML)
};

// One field of a template (voucheritems).
struct CardTemplateItem {
    QString fieldName;
    int section = 0;  // 0 head, 1 body, 2 below the body
    QString itemName;  // the item's own name (CardItemName)
    QString caption;   // the caption the user gave; empty: the item name
    int pos = 0;
    int width = 0;
    bool required = false;  // IsNull = 1
    int decimals = -1;      // -1: the decimals of the type
    int maxLength = 0;
    bool canModify = true;
    bool reference = false;
    bool list = false;
    bool sum = false;
    QString type = QStringLiteral("C");  // C text, N number, M amount, D date
    bool visible = true;
    QString fixedLength;  // "1,n": exactly n bytes
    QString sourceKind;
    QString source;
    bool validity = false;
    bool buildArchive = false;

    QString shownCaption() const { return caption.isEmpty() ? itemName : caption; }
};

class CardTemplates {
public:
    // Rights are judged for the operator; a supervisor may use every
    // template.
    CardTemplates(Db& db, QString userId, bool supervisor);

    // The templates of the card number the operator may use: fields VT_ID
    // and VT_Name, the default first. Kind 0 display; -1 (or 1) print.
    RecordSet templateList(const QString& cardNum, int kind) const;
    // The default template of the card number, whoever asks; when none is
    // marked, the first one; 0 when the card number has none.
    int defaultTemplate(const QString& cardNum, int kind = kDisplayTemplate) const;
    // The display template a new card (or a copy) starts with: the default
    // when the operator may use it, else the first the operator may use;
    // 0 when there is none.
    int newCardTemplate(const QString& cardNum) const;
    bool mayUse(int vtId) const;

    // The layout of a template of the card number for the card control:
    // one row per field (VT_ID, cardnum, VT_Name, iKind, cTitle,
    // fieldname, cardsection, CardItemName, cCardFormula, iPos, iWidth,
    // IsNull, numpoint, MaxLength, bCanModify, bRef, bList, bSum,
    // cFieldType, bVisible, cFixLen, cSourceKind, cSource, bValidity,
    // bBuildArch), by section and order. Empty when the template is not
    // one of the card number's.
    RecordSet cardTemplate(const QString& cardNum, int vtId) const;

    std::optional<CardTemplateInfo> info(int vtId) const;
    // Every template of the card number (or of every card number when
    // empty), by card number, kind and id.
    QList<CardTemplateInfo> templates(const QString& cardNum = QString()) const;
    QList<CardTemplateItem> items(int vtId) const;

    // The bill design's writes, each in one transaction. Throws Error.
    // Replaces the fields of the template and its name and title.
    void save(const CardTemplateInfo& info, const QList<CardTemplateItem>& items);
    // A new template of the same card number and kind with the fields of
    // vtId; returns its id.
    int copyTemplate(int vtId, const QString& name);
    // Marks the template as the default of its card number and kind.
    void setDefault(int vtId);
    void setFixedData(int vtId, const QString& fixedData);
    // The operators listed for the template (empty: everyone may use it).
    QStringList users(int vtId) const;
    void setUsers(int vtId, const QStringList& userIds);

    // The layout record set of a list of items (the editor's preview and
    // tests build templates that are not stored).
    static RecordSet layoutRecordSet(const CardTemplateInfo& info, const QList<CardTemplateItem>& items);
    static CardTemplateItem itemFromLayout(const RecordSet& layout, int row);

private:
    Db& m_db;
    QString m_userId;
    bool m_supervisor = false;
};

}  // namespace arap
