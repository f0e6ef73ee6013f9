#pragma once
// The data source of the card controls (IDataSource.DefaultDataSource):
// what a card control needs of the login without asking its window — the
// decimals of amounts, quantities and rates, the local currency, and
// whether a typed text is already a code of the archive behind a field, so
// a code typed in full is taken as it is and any other text goes to the
// field's reference.
#include <QDate>
#include <QString>
#include <memory>

namespace arap {

class Login;
class SysInfo;

class DefaultDataSource {
public:
    // Takes the login the values are read for (again at every call, so a
    // new login of the session is seen).
    void SetLogin(std::shared_ptr<Login> login);
    std::shared_ptr<Login> login() const { return m_login; }

    int amountDecimals() const { return 2; }
    int quantityDecimals() const;
    int priceDecimals() const;
    int exchRateDecimals() const;
    QString localCurrency() const;
    QDate loginDate() const;

    // Whether the field (a head or line key of the cards: partners,
    // departments, persons, accounts, currencies, payment conditions,
    // settlement styles) takes codes of an archive.
    bool isCodeField(const QString& key) const;
    // Whether the text is a code of that archive.
    bool isArchiveCode(const QString& key, const QString& text) const;

private:
    std::shared_ptr<Login> m_login;
    std::shared_ptr<SysInfo> m_info;
};

}  // namespace arap
