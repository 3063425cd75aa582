/*
 * Turns a failure into display text, putting a prefix before the message for some kinds and none
 * for others.
 */
#include "Failure.h"

QString Failure::textForm() const
{
    switch (m_kind) {
    case Kind::Plain:
        return QStringLiteral("Exception: ") + m_message;
    case Kind::Token:
        return QStringLiteral("TokenException: ") + m_message;
    case Kind::Transport:
    case Kind::Timeout:
    case Kind::Decoding:
        break;
    }
    return m_message;
}
