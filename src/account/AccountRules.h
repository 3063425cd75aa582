#pragma once

#include <QString>

// Checks that more than one account form makes. Each gives the field's message, or an empty text
// when the value passes. Values are judged exactly as typed: no trimming.
namespace AccountRules {

inline constexpr int CodeLength = 6;

// Not empty and holding an "@"; the server decides the rest.
QString emailError(const QString &email);
// Exactly six characters, of any kind: the server decides what a code is. A pasted code with a
// space around it is refused rather than changed behind the user's back.
QString codeError(const QString &code);

}
