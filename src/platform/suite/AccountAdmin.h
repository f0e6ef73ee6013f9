#pragma once
// Administration of the system database: account sets and their account
// databases, users, passwords, function and data rights. arapctl and the
// tests use it; every value is bound, every name checked.
#include <QDate>
#include <QString>
#include <functional>

namespace arap {

class Db;

namespace admin {

struct AccountSetSpec {
    QString accId;  // up to three letters or digits, "001"
    int year = 0;
    QString name;
    QString company;
    QString localCurrency;
    // The account database; empty: "account_<acc>_<year>.db" beside a SQLite
    // system database, or the database "arap_<acc>_<year>" on the PostgreSQL
    // server of the system database.
    QString dbUrl;
    // Receivables and payables start on this day (none: not yet in use).
    QDate startDate;
    // Fills the new account database before the account set is registered
    // (the demo company); without it the year's calendar is written.
    std::function<void(Db& account)> fill;
};

// The account database URL a new account set gets when the request names none.
QString defaultAccountUrl(const QString& systemUrl, const QString& accId, int year);
// Creates (when needed) and migrates the account database, fills it (the
// calendar, start dates or the request's fill) and then registers the account
// set and year, so a failure leaves nothing registered. Returns the account database's URL as stored
// (without a password). Throws when the account set and year exist.
QString createAccountSet(Db& sys, const QString& systemUrl, const AccountSetSpec& spec);
// The stored URL turned into one that opens: a relative SQLite path is
// taken from the system database's folder; a PostgreSQL database on the
// system database's server gets its password. Only to open connections.
QString resolveAccountUrl(const QString& systemUrl, const QString& stored);

// A one-time login ticket for the user on the account set and year (the
// administrator's start of a desktop without a password). Only the ticket's
// hash is stored; it expires after the setting "TicketLifetime" seconds.
QString issueTicket(Db& sys, const QString& userId, const QString& accId, int year, const QDate& loginDate);

void addUser(Db& sys, const QString& userId, const QString& userName, bool supervisor);
// Stores the argon2id hash of the password; the text itself goes nowhere.
void setPassword(Db& sys, const QString& userId, const QString& password);
// The shortest password an administrator may give a user.
inline constexpr int kMinPasswordLength = 8;
void setDisabled(Db& sys, const QString& userId, bool disabled);
// Lets the user enter the account set.
void allowAccountSet(Db& sys, const QString& userId, const QString& accId);
// Grants a function of the function list (a node grants what lies below).
void grantRight(Db& sys, const QString& userId, const QString& accId, const QString& authId);
void revokeRight(Db& sys, const QString& userId, const QString& accId, const QString& authId);
// archive: "Customer", "Vendor" or "Department"; authId: the partner's iid
// or the department code.
void grantDataRight(Db& sys, const QString& userId, const QString& accId, const QString& archive,
                    const QString& authId, bool read, bool write);

}  // namespace admin
}  // namespace arap
