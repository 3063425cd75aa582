#pragma once

#include <QString>

// The stage the password reset screen shows, in the order a reset goes through them.
enum class PasswordResetStage {
    enterEmail,
    enterCode,
    enterNewPassword,
};

// "PasswordResetStage.enterCode" and so on.
QString textForm(PasswordResetStage stage);
