#pragma once
// Passwords and one-time tickets. Passwords are kept only as argon2id
// hashes; a ticket is kept only as its SHA-256 hash.
#include <QString>

namespace arap::secrets {

// The cost of new password hashes. Every program users run keeps the
// interactive cost; only the test programs choose the least cost argon2id
// accepts, so that their many logins stay cheap. Verification always uses
// the cost the hash itself carries.
enum class HashCost { Interactive, Minimum };
void setHashCost(HashCost cost);

// An argon2id hash in the encoded form that carries its own salt and cost.
QString hashPassword(const QString& password);
// True when the password matches the encoded hash; false for any other
// hash text (an empty or foreign one included).
bool verifyPassword(const QString& encodedHash, const QString& password);
// Spends the time of one verification, so an unknown user answers as slowly
// as a wrong password.
void verifyDummy(const QString& password);
// 256 random bits as 64 hex digits.
QString newTicket();
// The hex SHA-256 of a ticket, as stored.
QString ticketHash(const QString& ticket);
// Overwrites the text's characters; the copy the caller held is gone.
void wipe(QString& text);

}  // namespace arap::secrets
