#pragma once
// The print settings of a card window: which engine prints and which
// previews ("old": the card control's own printing with the selected print
// template; "new": card printing through the card's print template), kept
// per operator and card number. A card number without a setting prints
// and previews with "old".
#include <QString>
#include <memory>

namespace arap {

class Db;

class PrintSet {
public:
    static inline const QString kOld = QStringLiteral("old");
    static inline const QString kNew = QStringLiteral("new");

    // False without a connection or an operator.
    bool init(std::shared_ptr<Db> conn, const QString& userId);
    bool isReady() const { return m_conn && !m_userId.isEmpty(); }

    void setCardNum(const QString& cardNum) { m_cardNum = cardNum.trimmed(); }
    QString cardNum() const { return m_cardNum; }

    // The engines; setting one stores it at once. Errors are thrown.
    QString printEngine() const { return read(QStringLiteral("cPrintEngine")); }
    void setPrintEngine(const QString& engine) { write(QStringLiteral("cPrintEngine"), engine); }
    QString previewEngine() const { return read(QStringLiteral("cPreviewEngine")); }
    void setPreviewEngine(const QString& engine) { write(QStringLiteral("cPreviewEngine"), engine); }

private:
    QString read(const QString& column) const;
    void write(const QString& column, const QString& engine);

    std::shared_ptr<Db> m_conn;
    QString m_userId;
    QString m_cardNum;
};

}  // namespace arap
