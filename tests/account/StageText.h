#pragma once

#include "PasswordResetStage.h"

#include <QTest>

// Failed comparisons of reset stages print the stage's text form.
namespace QTest {
template<>
inline char *toString(const PasswordResetStage &stage)
{
    return qstrdup(qPrintable(textForm(stage)));
}
}
