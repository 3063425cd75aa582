/*
 * Keeps user accounts in memory and in one JSON file, and answers requests to log in, register,
 * confirm an address, reset a password and edit two per-user lists. A handler checks the request
 * body, takes m_mutex, finds the account by e-mail, user name or bearer token, changes it and
 * calls save(), which rewrites the whole file. The lookup and code helpers do not lock, so their
 * caller must already hold the mutex. Codes, request counts and reset grants live only in memory
 * and are lost at a restart, while accounts, lists and token hashes survive through load(), which
 * replaces whatever is held.
 */
#include "DevAccounts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>

namespace devserver {

namespace {

// Used both to create and to check hashes. load() does not read the count back from the file, so
// after a change here the hashes already saved no longer match their passwords.
constexpr int PasswordIterations = 10000;

// Texts the account screens show as they stand: Persian, for the user.
const QString kInvalidInput = QStringLiteral("اطلاعات ورودی نامعتبر است.");
const QString kBadEmail = QStringLiteral("ایمیل وارد شده معتبر نیست.");
// The limits in this text and the next are those of validUsername and validPassword; change them
// together.
const QString kBadUsername = QStringLiteral("نام کاربری باید ۳ تا ۳۲ نویسه و فقط از حروف، ارقام، «_»، «.» و «-» باشد.");
const QString kBadPassword = QStringLiteral("رمز عبور باید دست‌کم ۶ و حداکثر ۱۲۸ نویسه باشد.");
const QString kLoginMissing = QStringLiteral("ایمیل یا نام کاربری و رمز عبور را وارد کنید.");
// One text for an unknown name and for a wrong password, so the answer does not tell which of the
// two it was.
const QString kLoginFailed = QStringLiteral("نام کاربری/ایمیل یا رمز عبور نامعتبر است.");
const QString kNotVerified = QStringLiteral("حساب کاربری شما هنوز تایید نشده است.");
const QString kTaken = QStringLiteral("این ایمیل یا نام کاربری قبلاً استفاده شده است.");
const QString kRegistered = QStringLiteral("ثبت‌نام انجام شد. کد تایید به ایمیل شما ارسال شد.");
// Serves both the e-mail verification and the reset-code check.
const QString kCodeMissing = QStringLiteral("ایمیل و کد تایید را وارد کنید.");
const QString kCodeInvalid = QStringLiteral("کد تایید نامعتبر است.");
const QString kCodeExpired = QStringLiteral("کد تایید منقضی شده است. کد جدید درخواست کنید.");
const QString kTooManyAttempts = QStringLiteral("تعداد تلاش‌های نادرست بیش از حد بود. کد جدید درخواست کنید.");
const QString kAlreadyVerified = QStringLiteral("این حساب قبلاً تایید شده است.");
const QString kVerified = QStringLiteral("حساب کاربری شما فعال شد.");
const QString kEmailMissing = QStringLiteral("ایمیل را وارد کنید.");
const QString kNoSuchUser = QStringLiteral("کاربری با این ایمیل ثبت‌نام نکرده است.");
const QString kTooManyRequests = QStringLiteral("درخواست‌های شما بیش از حد مجاز است. چند دقیقه دیگر دوباره تلاش کنید.");
const QString kCodeResent = QStringLiteral("کد جدید به ایمیل شما ارسال شد.");
const QString kResetSent = QStringLiteral("کد بازیابی به ایمیل شما ارسال شد.");
const QString kResetCodeInvalid = QStringLiteral("کد بازیابی نامعتبر است.");
const QString kResetCodeExpired = QStringLiteral("کد بازیابی منقضی شده است. دوباره درخواست کنید.");
const QString kResetCodeAccepted = QStringLiteral("کد تایید شد. رمز عبور جدید را وارد کنید.");
// The reset screen starts over when this text contains "توکن"; no other text here may.
const QString kResetTokenInvalid = QStringLiteral("توکن بازیابی نامعتبر است یا منقضی شده است.");
const QString kPasswordChanged = QStringLiteral("رمز عبور شما تغییر کرد.");

// The same text goes under both keys, so a client may read either one.
Reply accountError(int status, const QString &text)
{
    return { status, QJsonObject { { QStringLiteral("error"), text }, { QStringLiteral("message"), text } } };
}

// Carries one entry in "details" for each problem, so a form can show them together; the top-level
// text stays general.
Reply detailsError(const QStringList &texts)
{
    QJsonArray details;
    for (const QString &t : texts)
        details.append(QJsonObject { { QStringLiteral("message"), t } });
    return { 400, QJsonObject { { QStringLiteral("error"), kInvalidInput },
                                { QStringLiteral("message"), kInvalidInput },
                                { QStringLiteral("details"), details } } };
}

// The shape used by the token-protected calls: English text under "message" and no "error" member.
Reply plainError(int status, const QString &text)
{
    return { status, QJsonObject { { QStringLiteral("message"), text } } };
}

Reply ok(const QJsonObject &body)
{
    return { 200, body };
}

// Nothing when the member is missing, null or of another type, so a number is not turned into
// text. An empty string does come back as a value, and callers that refuse it must test for it.
std::optional<QString> textMember(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

bool validEmail(const QString &email)
{
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return email.size() <= 254 && re.match(email).hasMatch();
}

// Letters and digits of every script count, through \p{L} and \p{N}. "@" must stay excluded: login
// takes an identifier that contains it for an e-mail address.
bool validUsername(const QString &username)
{
    static const QRegularExpression re(QStringLiteral("^[\\p{L}\\p{N}_.\\-]{3,32}$"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re.match(username).hasMatch();
}

// Lengths are in UTF-16 units, as QString counts them, so a character outside the basic plane
// counts as two.
bool validPassword(const QString &password)
{
    return password.size() >= 6 && password.size() <= 128;
}

QString emailKey(const QString &email)
{
    return email.toLower();
}

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// `count` must be a multiple of 4, because the buffer is filled in whole 32-bit words: 16 bytes
// take 4 words and 32 take 8. Bytes beyond the last whole word would stay uninitialized.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

// 32 random bytes become 43 characters of URL-safe Base64 without padding. They hold no white
// space, which byToken's pattern relies on.
QString randomToken()
{
    return QString::fromLatin1(randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Session and reset tokens are stored and looked up by this hash; the token itself is kept only by
// the client.
QByteArray sha256(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

// Goes through all bytes and gathers the differences instead of stopping at the first, so the time
// taken does not show how much of a guess was right. Only a difference in length ends it early.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff = char(diff | (a[i] ^ b[i]));
    return diff == 0;
}

// Serves both the accounts file and the replies to clients, so renaming a key here changes both
// formats; entryFromJson must follow.
QJsonObject entryJson(const ListEntry &e)
{
    return QJsonObject {
        { QStringLiteral("anime_id"), e.animeId },
        { QStringLiteral("anime_title"), e.title },
        { QStringLiteral("anime_poster_url"), e.posterUrl },
        { QStringLiteral("added_at"), e.addedAt },
    };
}

// Missing or mistyped members become 0 or an empty string; an entry is not rejected for them.
ListEntry entryFromJson(const QJsonObject &o)
{
    return { o.value(QStringLiteral("anime_id")).toInteger(), o.value(QStringLiteral("anime_title")).toString(),
             o.value(QStringLiteral("anime_poster_url")).toString(), o.value(QStringLiteral("added_at")).toString() };
}

// The name is the JSON key of the list() reply and also a word in the messages of remove() and
// clear().
QString listName(ListKind kind)
{
    return kind == ListKind::Watchlist ? QStringLiteral("watchlist") : QStringLiteral("history");
}

}

// PBKDF2 over the UTF-8 password with a 32-byte result. It is slow on purpose, its cost growing
// with `iterations`, so that guessing passwords from a stolen hash is expensive.
QByteArray DevAccounts::passwordKey(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
}

DevAccounts::DevAccounts(const QString &dataDir, Log log)
    : m_file(QDir(dataDir).filePath(QStringLiteral("accounts.json")))
    , m_log(std::move(log))
{
}

// A missing file is a normal first start and gives an empty list. An unreadable or malformed file
// fails with a text in `error`, which must point to a string, rather than starting empty, since
// the next save() would then overwrite it.
bool DevAccounts::load(QString *error)
{
    std::lock_guard lock(m_mutex);
    m_accounts.clear();
    QFile file(m_file);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(m_file, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        *error = QStringLiteral("%1 is not a JSON object (%2); move it away to start with fresh accounts")
                     .arg(m_file, parseError.errorString());
        return false;
    }
    for (const QJsonValue &v : doc.object().value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject o = v.toObject();
        Account a;
        a.email = o.value(QStringLiteral("email")).toString();
        a.username = o.value(QStringLiteral("username")).toString();
        a.salt = QByteArray::fromBase64(o.value(QStringLiteral("salt")).toString().toLatin1());
        a.passwordHash = QByteArray::fromBase64(o.value(QStringLiteral("passwordHash")).toString().toLatin1());
        a.verified = o.value(QStringLiteral("verified")).toBool();
        a.createdAt = o.value(QStringLiteral("createdAt")).toString();
        const QJsonObject sub = o.value(QStringLiteral("subscription")).toObject();
        // A file without a subscription object gives "free", not subscribed and no expiry date.
        a.subscriptionStatus = sub.value(QStringLiteral("status")).toString(QStringLiteral("free"));
        a.subscribed = sub.value(QStringLiteral("isSubscribed")).toBool();
        a.subscriptionExpiresAt = sub.value(QStringLiteral("expiresAt")).toString();
        for (const QJsonValue &e : o.value(QStringLiteral("watchlist")).toArray())
            a.watchlist << entryFromJson(e.toObject());
        for (const QJsonValue &e : o.value(QStringLiteral("history")).toArray())
            a.history << entryFromJson(e.toObject());
        for (const QJsonValue &t : o.value(QStringLiteral("tokens")).toArray()) {
            // Hashes are hex here, while salt and password hash are Base64; save() writes them the
            // same way.
            const QJsonObject to = t.toObject();
            a.tokens << Token { QByteArray::fromHex(to.value(QStringLiteral("sha256")).toString().toLatin1()),
                                QDateTime::fromString(to.value(QStringLiteral("expiresAt")).toString(), Qt::ISODateWithMs) };
        }
        // One such account fails the whole load. Skipping it would drop it from the file at the
        // next save().
        if (a.email.isEmpty() || a.passwordHash.isEmpty()) {
            *error = QStringLiteral("%1 holds an account without e-mail or password hash").arg(m_file);
            return false;
        }
        m_accounts << a;
    }
    return true;
}

// Writes all accounts, not just the changed one, and needs m_mutex held by the caller. A failure
// is logged and returned; the change stays in memory and is written by the next save() that
// succeeds.
bool DevAccounts::save()
{
    QJsonArray accounts;
    for (const Account &a : std::as_const(m_accounts)) {
        QJsonObject sub { { QStringLiteral("status"), a.subscriptionStatus },
                          { QStringLiteral("isSubscribed"), a.subscribed } };
        // Left out when empty, so the file has no blank date; load() reads the missing member back
        // as empty.
        if (!a.subscriptionExpiresAt.isEmpty())
            sub.insert(QStringLiteral("expiresAt"), a.subscriptionExpiresAt);
        QJsonArray watchlist, history, tokens;
        for (const ListEntry &e : a.watchlist)
            watchlist.append(entryJson(e));
        for (const ListEntry &e : a.history)
            history.append(entryJson(e));
        for (const Token &t : a.tokens) {
            tokens.append(QJsonObject { { QStringLiteral("sha256"), QString::fromLatin1(t.hash.toHex()) },
                                        { QStringLiteral("expiresAt"), t.expiresAt.toString(Qt::ISODateWithMs) } });
        }
        // "passwordScheme" records how the hash was made, but load() does not read it.
        accounts.append(QJsonObject {
            { QStringLiteral("email"), a.email },
            { QStringLiteral("username"), a.username },
            { QStringLiteral("salt"), QString::fromLatin1(a.salt.toBase64()) },
            { QStringLiteral("passwordHash"), QString::fromLatin1(a.passwordHash.toBase64()) },
            { QStringLiteral("passwordScheme"), QStringLiteral("pbkdf2-sha256:%1").arg(PasswordIterations) },
            { QStringLiteral("verified"), a.verified },
            { QStringLiteral("createdAt"), a.createdAt },
            { QStringLiteral("subscription"), sub },
            { QStringLiteral("watchlist"), watchlist },
            { QStringLiteral("history"), history },
            { QStringLiteral("tokens"), tokens },
        });
    }
    const QByteArray bytes = QJsonDocument(QJsonObject { { QStringLiteral("format"), 1 },
                                                         { QStringLiteral("accounts"), accounts } })
                                 .toJson(QJsonDocument::Indented);
    // QSaveFile writes a temporary file and renames it over the old one on commit, so a crash
    // never leaves a half-written accounts file.
    QSaveFile file(m_file);
    // When no temporary file can be created, the save fails instead of writing straight into the
    // old file.
    file.setDirectWriteFallback(false);
    // A short write counts as a failure too. Without a successful commit the temporary file is
    // dropped and the old accounts file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_log(QStringLiteral("could not save %1: %2").arg(m_file, file.errorString()));
        return false;
    }
    // The file holds password and token hashes, so only its owner may read or write it.
    QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// The count includes tokens that have expired but were not yet swept out by issueToken.
void DevAccounts::revokeAllTokens()
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (Account &a : m_accounts) {
        count += int(a.tokens.size());
        a.tokens.clear();
    }
    save();
    m_log(QStringLiteral("revoked %1 session token(s); every client must log in again").arg(count));
}

// Does nothing when the address is already there, so a changed password or edited lists survive
// later starts. The lists passed in are used only at creation.
void DevAccounts::ensureDemoAccount(const QList<ListEntry> &watchlist, const QList<ListEntry> &history)
{
    std::lock_guard lock(m_mutex);
    if (byEmail(demoEmail()))
        return;
    Account a;
    a.email = demoEmail();
    a.username = demoUsername();
    setPassword(a, demoPassword());
    // Verified from the start, so login works without a code.
    a.verified = true;
    a.createdAt = nowText();
    a.subscriptionStatus = QStringLiteral("pro");
    a.subscribed = true;
    a.subscriptionExpiresAt = QDateTime::currentDateTimeUtc().addDays(365).toString(Qt::ISODate);
    a.watchlist = watchlist;
    a.history = history;
    m_accounts << a;
    save();
    m_log(QStringLiteral("created the demo account %1 (user name \"%2\")").arg(a.email, a.username));
}

// Takes a new salt each time, so setting the same password again gives a different hash. It
// neither saves nor ends sessions; callers do that where it is needed.
void DevAccounts::setPassword(Account &account, const QString &password)
{
    account.salt = randomBytes(16);
    account.passwordHash = passwordKey(password, account.salt, PasswordIterations);
}

// The pointer leads into m_accounts: use it only while the mutex is held and before anything is
// added to the list, since an append may move the accounts.
DevAccounts::Account *DevAccounts::byEmail(const QString &email)
{
    const QString key = emailKey(email);
    for (Account &a : m_accounts) {
        if (emailKey(a.email) == key)
            return &a;
    }
    return nullptr;
}

// registerAccount refuses names that differ only in case, so "Ann" and "ann" cannot both be
// registered, yet only the registered spelling logs in.
DevAccounts::Account *DevAccounts::byUsername(const QString &username)
{
    // Exact match: the client compares the identifier it saved with the "username" it reads back.
    for (Account &a : m_accounts) {
        if (a.username == username)
            return &a;
    }
    return nullptr;
}

// Takes the whole header value. The word "Bearer" may be in any case, the token may not. Null for
// a malformed header, an unknown token or an expired one; expired tokens are passed over here and
// removed in issueToken.
DevAccounts::Account *DevAccounts::byToken(const QString &authorization)
{
    static const QRegularExpression bearer(QStringLiteral("^Bearer\\s+(\\S+)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = bearer.match(authorization);
    if (!m.hasMatch())
        return nullptr;
    const QByteArray hash = sha256(m.captured(1));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (Account &a : m_accounts) {
        for (const Token &t : std::as_const(a.tokens)) {
            if (sameBytes(t.hash, hash) && t.expiresAt > now)
                return &a;
        }
    }
    return nullptr;
}

// Adds a session without ending the others and returns the plain token, which cannot be recovered
// afterwards. The caller must save(), or the session is gone after a restart.
QString DevAccounts::issueToken(Account &account)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    account.tokens.removeIf([&](const Token &t) { return t.expiresAt <= now; });
    // New tokens go to the end, so the first is the oldest. With 20 live ones, one is removed and
    // the new one makes 20 again: the longest-standing session is logged out.
    while (account.tokens.size() >= 20)
        account.tokens.removeFirst();
    const QString token = randomToken();
    account.tokens << Token { sha256(token), now.addDays(TokenLifetimeDays) };
    return token;
}

// Replaces a pending code for the same address, so only the latest works, and its count of wrong
// tries starts at 0.
QString DevAccounts::newCode(QHash<QString, PendingCode> &codes, const QString &email)
{
    // Draws 0 to 999999 and pads to six digits: 42 becomes "000042". The code must stay text, or
    // the leading zeros would be lost.
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
    codes.insert(emailKey(email),
                 PendingCode { code, QDateTime::currentDateTimeUtc().addSecs(CodeLifetimeSeconds), 0 });
    return code;
}

// A sliding window for each key: times that have left it are dropped, then the rest are counted. A
// refused request is not recorded, so asking again while blocked does not lengthen the wait.
bool DevAccounts::allowCodeRequest(QHash<QString, QList<QDateTime>> &requests, const QString &key)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QDateTime> &times = requests[key];
    times.removeIf([&](const QDateTime &t) { return t.secsTo(now) >= CodeRequestWindowSeconds; });
    if (times.size() >= MaxCodeRequestsPerWindow)
        return false;
    times << now;
    return true;
}

// Status 200 means the code was right and is now used up; other replies can go to the client as
// they are. The caller passes the texts, as verification and reset word them differently.
Reply DevAccounts::checkCode(QHash<QString, PendingCode> &codes, const QString &key, const QString &code,
                             const QString &invalidText, const QString &expiredText)
{
    auto it = codes.find(key);
    if (it == codes.end())
        return accountError(400, invalidText);
    // Checked before the code itself, so a right code that came too late is reported as expired,
    // once; after the erase the next try reads as invalid.
    if (it->expiresAt <= QDateTime::currentDateTimeUtc()) {
        codes.erase(it);
        return accountError(400, expiredText);
    }
    if (!sameBytes(it->code.toUtf8(), code.toUtf8())) {
        // A six-digit code must not be guessable by trying: a few wrong tries void it.
        if (++it->failedAttempts >= MaxCodeAttempts) {
            codes.erase(it);
            return accountError(400, kTooManyAttempts);
        }
        return accountError(400, invalidText);
    }
    codes.erase(it);
    return ok({});
}

// An identifier with "@" is looked up as an e-mail, anything else as a user name. Success adds a
// token to the account and saves it.
Reply DevAccounts::login(const QJsonObject &body)
{
    const auto identifier = textMember(body, QStringLiteral("identifier"));
    const auto password = textMember(body, QStringLiteral("password"));
    if (!identifier || !password || identifier->isEmpty() || password->isEmpty())
        return accountError(400, kLoginMissing);
    std::lock_guard lock(m_mutex);
    Account *a = identifier->contains(QLatin1Char('@')) ? byEmail(*identifier) : byUsername(*identifier);
    if (!a) {
        passwordKey(*password, QByteArray(16, '\0'), PasswordIterations); // same work as a real check
        return accountError(401, kLoginFailed);
    }
    if (!sameBytes(passwordKey(*password, a->salt, PasswordIterations), a->passwordHash))
        return accountError(401, kLoginFailed);
    // Comes after the password check, so only someone who knows the password learns that the
    // account is unverified.
    if (!a->verified)
        return accountError(403, kNotVerified);
    const QString token = issueToken(*a);
    save();
    return ok({ { QStringLiteral("token"), token } });
}

// Collects all input problems before answering, so the user can correct them in one go. Success
// gives no token: the client gets one from verifyEmail.
Reply DevAccounts::registerAccount(const QJsonObject &body)
{
    const auto email = textMember(body, QStringLiteral("email"));
    const auto username = textMember(body, QStringLiteral("username"));
    const auto password = textMember(body, QStringLiteral("password"));
    QStringList problems;
    if (!email || !validEmail(*email))
        problems << kBadEmail;
    if (!username || !validUsername(*username))
        problems << kBadUsername;
    if (!password || !validPassword(*password))
        problems << kBadPassword;
    if (!problems.isEmpty())
        return detailsError(problems);

    std::lock_guard lock(m_mutex);
    // The check and the later append happen under one lock, so two requests at once cannot both
    // take the same name. The reply does not say whether address or name was taken.
    bool taken = byEmail(*email) != nullptr;
    for (const Account &a : std::as_const(m_accounts))
        taken = taken || a.username.compare(*username, Qt::CaseInsensitive) == 0;
    if (taken)
        return accountError(409, kTaken);

    Account a;
    a.email = *email;
    a.username = *username;
    setPassword(a, *password);
    a.createdAt = nowText();
    m_accounts << a;
    // The first code counts towards the limit that resendVerification applies; the result is not
    // needed here.
    allowCodeRequest(m_verificationRequests, emailKey(*email));
    const QString code = newCode(m_verificationCodes, *email);
    save();
    // The log is where the code is delivered; no mail is sent from here.
    m_log(QStringLiteral("verification code for %1: %2 (valid %3 minutes)").arg(*email, code).arg(CodeLifetimeSeconds / 60));
    return { 201, QJsonObject { { QStringLiteral("message"), kRegistered } } };
}

// An unknown address gets the same answer as a wrong code. Success also logs the user in, by
// returning a session token.
Reply DevAccounts::verifyEmail(const QJsonObject &body)
{
    const auto email = textMember(body, QStringLiteral("email"));
    const auto code = textMember(body, QStringLiteral("code"));
    if (!email || !code)
        return accountError(400, kCodeMissing);
    std::lock_guard lock(m_mutex);
    Account *a = byEmail(*email);
    if (!a)
        return accountError(400, kCodeInvalid);
    // Tested before the code, so a repeated request reports the finished verification instead of
    // an invalid code.
    if (a->verified)
        return accountError(400, kAlreadyVerified);
    const Reply checked = checkCode(m_verificationCodes, emailKey(*email), *code, kCodeInvalid, kCodeExpired);
    if (checked.status != 200)
        return checked;
    a->verified = true;
    const QString token = issueToken(*a);
    save();
    return ok({ { QStringLiteral("token"), token }, { QStringLiteral("message"), kVerified } });
}

Reply DevAccounts::resendVerification(const QJsonObject &body)
{
    const auto email = textMember(body, QStringLiteral("email"));
    if (!email || email->isEmpty())
        return accountError(400, kEmailMissing);
    std::lock_guard lock(m_mutex);
    Account *a = byEmail(*email);
    if (!a)
        return accountError(404, kNoSuchUser);
    if (a->verified)
        return accountError(400, kAlreadyVerified);
    // Comes after the account checks, so unknown or verified addresses add nothing to the request
    // table.
    if (!allowCodeRequest(m_verificationRequests, emailKey(*email)))
        return accountError(429, kTooManyRequests);
    // The code is stored under the lower-cased address, so it is found whichever spelling the
    // client sends later. No save() follows: no account has changed.
    const QString code = newCode(m_verificationCodes, a->email);
    m_log(QStringLiteral("verification code for %1: %2 (valid %3 minutes)").arg(a->email, code).arg(CodeLifetimeSeconds / 60));
    return ok({ { QStringLiteral("message"), kCodeResent } });
}

// Open to unverified accounts as well, since completing a reset also verifies them. Its requests
// are counted apart from those for verification codes.
Reply DevAccounts::requestPasswordReset(const QJsonObject &body)
{
    const auto email = textMember(body, QStringLiteral("email"));
    if (!email || email->isEmpty())
        return detailsError({ kEmailMissing });
    std::lock_guard lock(m_mutex);
    Account *a = byEmail(*email);
    if (!a)
        return accountError(404, kNoSuchUser);
    if (!allowCodeRequest(m_resetRequests, emailKey(*email)))
        return accountError(429, kTooManyRequests);
    const QString code = newCode(m_resetCodes, a->email);
    m_log(QStringLiteral("password reset code for %1: %2 (valid %3 minutes)").arg(a->email, code).arg(CodeLifetimeSeconds / 60));
    return ok({ { QStringLiteral("message"), kResetSent } });
}

// Trades the short code for a long random token, which setNewPassword then takes in place of
// address and code. The code is used up by this.
Reply DevAccounts::verifyResetCode(const QJsonObject &body)
{
    const auto email = textMember(body, QStringLiteral("email"));
    const auto code = textMember(body, QStringLiteral("code"));
    QStringList problems;
    if (!email || email->isEmpty())
        problems << kEmailMissing;
    if (!code || code->isEmpty())
        problems << kCodeMissing;
    if (!problems.isEmpty())
        return detailsError(problems);
    std::lock_guard lock(m_mutex);
    Account *a = byEmail(*email);
    if (!a)
        return accountError(404, kNoSuchUser);
    const Reply checked = checkCode(m_resetCodes, emailKey(*email), *code, kResetCodeInvalid, kResetCodeExpired);
    if (checked.status != 200)
        return checked;
    const QString resetToken = randomToken();
    // The grant holds the address, not a pointer to the account, because such a pointer would not
    // survive changes to m_accounts.
    m_resetGrants.insert(sha256(resetToken),
                         ResetGrant { emailKey(*email), QDateTime::currentDateTimeUtc().addSecs(ResetTokenLifetimeSeconds) });
    return ok({ { QStringLiteral("message"), kResetCodeAccepted }, { QStringLiteral("resetToken"), resetToken } });
}

// The token is checked before the password, so a client without a valid grant learns nothing about
// the password.
Reply DevAccounts::setNewPassword(const QJsonObject &body)
{
    const auto resetToken = textMember(body, QStringLiteral("resetToken"));
    const auto password = textMember(body, QStringLiteral("password"));
    std::lock_guard lock(m_mutex);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Expired grants go first, so one found below is known to be live.
    m_resetGrants.removeIf([&](const QHash<QByteArray, ResetGrant>::iterator &it) { return it.value().expiresAt <= now; });
    const auto grant = resetToken ? m_resetGrants.constFind(sha256(*resetToken)) : m_resetGrants.constEnd();
    if (grant == m_resetGrants.constEnd())
        return accountError(400, kResetTokenInvalid);
    if (!password || !validPassword(*password))
        return detailsError({ kBadPassword }); // the grant stays usable for a corrected password
    // Must be a copy: the removeIf below erases this grant while still comparing with `key`.
    const QString key = grant->emailKey;
    Account *a = byEmail(key);
    if (!a)
        return accountError(400, kResetTokenInvalid);
    setPassword(*a, *password);
    // The code reached the owner's mailbox, which proves the address; every older session ends.
    a->verified = true;
    a->tokens.clear();
    // Ends all grants for the address, including those from other reset requests, so none can
    // change the password again.
    m_resetGrants.removeIf([&](const QHash<QByteArray, ResetGrant>::iterator &it) { return it.value().emailKey == key; });
    save();
    return ok({ { QStringLiteral("message"), kPasswordChanged } });
}

// Reads the account without changing it. "isVerified" is sent as the number 1 or 0, while
// "isSubscribed" is a boolean.
Reply DevAccounts::me(const QString &authorization)
{
    std::lock_guard lock(m_mutex);
    const Account *a = byToken(authorization);
    if (!a)
        return plainError(401, QStringLiteral("Invalid or expired token"));
    QJsonObject sub { { QStringLiteral("status"), a->subscriptionStatus }, { QStringLiteral("isSubscribed"), a->subscribed } };
    if (!a->subscriptionExpiresAt.isEmpty())
        sub.insert(QStringLiteral("expiresAt"), a->subscriptionExpiresAt);
    return ok({
        { QStringLiteral("email"), a->email },
        { QStringLiteral("username"), a->username },
        { QStringLiteral("isVerified"), a->verified ? 1 : 0 },
        { QStringLiteral("createdAt"), a->createdAt },
        { QStringLiteral("subscription"), sub },
    });
}

// Entries come in stored order, which is newest first because add() puts new ones at the front.
Reply DevAccounts::list(const QString &authorization, ListKind kind)
{
    std::lock_guard lock(m_mutex);
    const Account *a = byToken(authorization);
    if (!a)
        return plainError(401, QStringLiteral("Invalid or expired token"));
    QJsonArray entries;
    for (const ListEntry &e : kind == ListKind::Watchlist ? a->watchlist : a->history)
        entries.append(entryJson(e));
    return ok({ { listName(kind), entries } });
}

Reply DevAccounts::add(const QString &authorization, ListKind kind, const QJsonObject &body)
{
    const QJsonValue id = body.value(QStringLiteral("anime_id"));
    const QJsonValue title = body.value(QStringLiteral("anime_title"));
    const QJsonValue poster = body.value(QStringLiteral("anime_poster_url"));
    std::lock_guard lock(m_mutex);
    Account *a = byToken(authorization);
    if (!a)
        return plainError(401, QStringLiteral("Invalid or expired token"));
    // A value that is not a number becomes 0.5, which is not whole either. 12 passes and 12.5
    // fails. The bound is 2^53 - 1, up to which a double holds every integer exactly, so the cast
    // to qint64 below loses nothing.
    const double number = id.toDouble(0.5);
    if (!id.isDouble() || std::floor(number) != number || std::abs(number) > 9007199254740991.0)
        return plainError(400, QStringLiteral("anime_id must be an integer"));
    // Both may be missing and are then stored as empty text; an explicit null is refused.
    if ((!title.isUndefined() && !title.isString()) || (!poster.isUndefined() && !poster.isString()))
        return plainError(400, QStringLiteral("anime_title and anime_poster_url must be strings"));

    const ListEntry entry { qint64(number), title.toString(), poster.toString(), nowText() };
    QList<ListEntry> &list = kind == ListKind::Watchlist ? a->watchlist : a->history;
    const bool present = std::any_of(list.cbegin(), list.cend(), [&](const ListEntry &e) { return e.animeId == entry.animeId; });
    if (kind == ListKind::Watchlist) {
        // Tested before the size, so a title already in a full watchlist is reported as present,
        // not as a full list.
        if (present)
            return plainError(409, QStringLiteral("This title is already in the watchlist"));
        if (list.size() >= MaxWatchlist)
            return plainError(400, QStringLiteral("The watchlist is full (%1 titles)").arg(MaxWatchlist));
    } else {
        // The history holds each title once: opening it again moves it to the front.
        list.removeIf([&](const ListEntry &e) { return e.animeId == entry.animeId; });
        // Runs after the old entry is removed: in a full history, reopening a title it holds
        // pushes nothing out, while a new title drops the oldest from the end.
        while (list.size() >= MaxHistory)
            list.removeLast();
    }
    list.prepend(entry);
    save();
    return ok({ { QStringLiteral("message"),
                  kind == ListKind::Watchlist ? QStringLiteral("Added to the watchlist") : QStringLiteral("Added to the history") } });
}

Reply DevAccounts::remove(const QString &authorization, ListKind kind, qint64 animeId)
{
    std::lock_guard lock(m_mutex);
    Account *a = byToken(authorization);
    if (!a)
        return plainError(401, QStringLiteral("Invalid or expired token"));
    QList<ListEntry> &list = kind == ListKind::Watchlist ? a->watchlist : a->history;
    // removeIf returns how many entries it removed; with 0 the answer is 404 and the file is not
    // rewritten.
    if (list.removeIf([&](const ListEntry &e) { return e.animeId == animeId; }) == 0)
        return plainError(404, QStringLiteral("This title is not in the %1").arg(listName(kind)));
    save();
    return ok({ { QStringLiteral("message"), QStringLiteral("Removed from the %1").arg(listName(kind)) } });
}

// Succeeds on an empty list too, so repeating the call does no harm.
Reply DevAccounts::clear(const QString &authorization, ListKind kind)
{
    std::lock_guard lock(m_mutex);
    Account *a = byToken(authorization);
    if (!a)
        return plainError(401, QStringLiteral("Invalid or expired token"));
    (kind == ListKind::Watchlist ? a->watchlist : a->history).clear();
    save();
    return ok({ { QStringLiteral("message"), QStringLiteral("The %1 is empty").arg(listName(kind)) } });
}

// Only looks: the code is not used up and its tries are not counted. It may already have expired,
// as expiry is applied in checkCode. Nothing once the code was used, voided or not issued.
std::optional<QString> DevAccounts::pendingVerificationCode(const QString &email) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_verificationCodes.constFind(emailKey(email));
    if (it == m_verificationCodes.constEnd())
        return std::nullopt;
    return it->code;
}

// Works like pendingVerificationCode, on the separate table of reset codes: one address can have a
// code pending in both.
std::optional<QString> DevAccounts::pendingResetCode(const QString &email) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_resetCodes.constFind(emailKey(email));
    if (it == m_resetCodes.constEnd())
        return std::nullopt;
    return it->code;
}

}
