/*
 * Each check returns a Persian error text, or an empty string when the input passes its test.
 */
#include "AccountRules.h"

namespace AccountRules {

QString emailError(const QString &email)
{
    if (email.isEmpty() || !email.contains(QLatin1Char('@')))
        return QStringLiteral("لطفا یک ایمیل معتبر وارد کنید.");
    return {};
}

QString codeError(const QString &code)
{
    return code.size() == CodeLength ? QString() : QStringLiteral("کد باید ۶ رقمی باشد.");
}

}
