#pragma once
// Passwords for arapctl: typed at the terminal without echo (twice), or
// read line by line from standard input when it is not a terminal. Never
// from the command line, so they stay out of process lists and histories.
#include <QString>

namespace arapctl {

struct SecretError {
    QString text;
};

class SecretReader {
public:
    SecretReader();
    // A non-empty password; throws SecretError when none is given.
    QString read(const QString& prompt);
    // Like read at a terminal; from standard input the next line, or empty
    // when there is none.
    QString readOptional(const QString& prompt);

private:
    QString fromTerminal(const QString& prompt);
    bool nextLine(QString& line);
    bool m_terminal;
};

void wipe(QString& text);

}  // namespace arapctl
