#pragma once

#include <QMetaType>
#include <QString>

// What an operation that did not succeed hands back. Failures are values: they travel through
// futures and are shown by screens, never thrown across the event loop.
class Failure
{
public:
    enum class Kind {
        Plain,     // raised by our own checks: "Exception: <message>"
        Token,     // the account endpoint refused the token: "TokenException: <message>"
        Transport, // the HTTP client's own error (no connection, broken transfer)
        Timeout,   // a deadline passed before the answer came
        Decoding,  // malformed UTF-8, JSON that does not parse, a member of the wrong type
    };

    Failure() = default;
    Failure(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) { }

    static Failure plain(const QString &message) { return { Kind::Plain, message }; }
    static Failure token(const QString &message) { return { Kind::Token, message }; }
    static Failure transport(const QString &text) { return { Kind::Transport, text }; }
    static Failure timeout(const QString &text) { return { Kind::Timeout, text }; }
    static Failure decoding(const QString &text) { return { Kind::Decoding, text }; }

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    bool isToken() const { return m_kind == Kind::Token; }

    // The text a screen shows after its own lead-in.
    QString textForm() const;

    bool operator==(const Failure &) const = default;

private:
    Kind m_kind = Kind::Plain;
    QString m_message;
};

Q_DECLARE_METATYPE(Failure)
