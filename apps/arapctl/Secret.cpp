/*
 * Hands a password to the caller as a QString, by one of two routes picked once, when the
 * constructor tests standard input with isatty. Both routes collect raw bytes with readLine and
 * pass them to takeLine, which decodes UTF-8 and overwrites the buffer before clearing it. Piped
 * input is consumed in order, so callers must ask for their passwords in the order the lines
 * arrive.
 */
#include "Secret.h"

#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace arapctl {

namespace {

// Echo off for the scope; restored also when reading fails.
class NoEcho {
public:
    NoEcho()
    {
        m_ok = tcgetattr(STDIN_FILENO, &m_saved) == 0;
        if (!m_ok) return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also drops input typed but not yet read, so keys pressed before the prompt do
        // not end up in the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~NoEcho()
    {
        if (m_ok) tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    termios m_saved{};
    bool m_ok = false;
};

// Returns false only if the input ends before a single character; a blank line gives true with an
// empty string, and a last line without a newline still counts.
bool readLine(std::string& line)
{
    line.clear();
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(char(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

QString takeLine(std::string& line)
{
    QString s = QString::fromUtf8(line.data(), qsizetype(line.size()));
    std::fill(line.begin(), line.end(), '\0');
    line.clear();
    return s;
}

}  // namespace

SecretReader::SecretReader() : m_terminal(isatty(STDIN_FILENO) != 0) {}

bool SecretReader::nextLine(QString& line)
{
    std::string raw;
    if (!readLine(raw)) return false;
    line = takeLine(raw);
    return true;
}

QString SecretReader::fromTerminal(const QString& prompt)
{
    // A mismatch and an empty pair each use up one of the three attempts. End of input leaves both
    // entries empty, so it ends in the SecretError too.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::fprintf(stderr, "%s: ", prompt.toLocal8Bit().constData());
        std::fflush(stderr);
        std::string first, second;
        {
            NoEcho quiet;
            readLine(first);
            std::fprintf(stderr, "\nagain: ");
            std::fflush(stderr);
            readLine(second);
        }
        std::fprintf(stderr, "\n");
        const bool same = first == second;
        QString password = takeLine(first);
        std::fill(second.begin(), second.end(), '\0');
        if (!same) {
            std::fprintf(stderr, "the two entries differ\n");
            wipe(password);
            continue;
        }
        if (password.isEmpty()) {
            std::fprintf(stderr, "the password may not be empty\n");
            continue;
        }
        return password;
    }
    throw SecretError{QStringLiteral("no password given")};
}

QString SecretReader::read(const QString& prompt)
{
    if (m_terminal) return fromTerminal(prompt);
    QString line;
    if (!nextLine(line) || line.isEmpty()) throw SecretError{QStringLiteral("no password on standard input")};
    return line;
}

QString SecretReader::readOptional(const QString& prompt)
{
    if (m_terminal) return fromTerminal(prompt);
    QString line;
    if (!nextLine(line)) return QString();
    return line;
}

void wipe(QString& text)
{
    text.fill(QLatin1Char(' '));
    text.clear();
}

}  // namespace arapctl
