#include "project/password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>
#include <vector>

#include "platform/ui/messages.h"
#include "project/settings_tables.h"

namespace gj::project {
namespace {

const QLatin1String kScheme("pbkdf2-sha256");
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// The fuzz build only: every round allocates, and under the address
// sanitizer each allocation passes through its quarantine, so 60,000 rounds
// made an imported file that carries a password take most of a second and
// grow the process by megabytes an input. A stored hash names its own count,
// so what this build writes still verifies anywhere.
constexpr int kIterations = 1000;
#else
constexpr int kIterations = 60000;
#endif
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// Stored hashes name their own iteration count; one far beyond ours is
// refused rather than run (a crafted file must not hang the opening).
constexpr int kMaxIterations = 10'000'000;

std::unique_ptr<PasswordPrompter>& installed() {
    static std::unique_ptr<PasswordPrompter> p;
    return p;
}

QByteArray derive(const QString& plain, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, plain.toUtf8(), salt, iterations,
                                              kKeyBytes);
}

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool parse(const QString& stored, ParsedHash& out) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    bool ok = false;
    out.iterations = parts[1].toInt(&ok);
    if (!ok || out.iterations < 1 || out.iterations > kMaxIterations) return false;
    const auto salt =
        QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key =
        QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != kKeyBytes) return false;
    out.salt = salt.decoded;
    out.key = key.decoded;
    return true;
}

}  // namespace

QString hashpassword(const QString& plain) {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(derive(plain, salt, kIterations).toBase64()));
}

bool ispasswordhash(const QString& stored) {
    ParsedHash h;
    return parse(stored, h);
}

bool constanttimeequal(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool verifypassword(const QString& stored, const QString& typed) {
    if (stored.isEmpty()) return false;
    ParsedHash h;
    if (parse(stored, h)) return constanttimeequal(derive(typed, h.salt, h.iterations), h.key);
    // A legacy clear value: compare digests, so the time does not tell the
    // length of the stored text either.
    const auto digest = [](const QString& s) {
        return QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Sha256);
    };
    return constanttimeequal(digest(stored), digest(typed));
}

std::unique_ptr<PasswordPrompter> setpasswordprompter(std::unique_ptr<PasswordPrompter> prompter) {
    std::swap(installed(), prompter);
    return prompter;
}

PasswordPrompter* passwordprompter() { return installed().get(); }

namespace {

// The living PasswordsGiven scopes, in the order they were made.
std::vector<PasswordsGiven*>& givenscopes() {
    static std::vector<PasswordsGiven*> scopes;
    return scopes;
}

}  // namespace

PasswordsGiven::PasswordsGiven() { givenscopes().push_back(this); }
PasswordsGiven::~PasswordsGiven() { std::erase(givenscopes(), this); }

PasswordCheck checkprojectpassword(db::Database& db, bool upgradelegacy) {
    const QString stored = readxtxx(db, kPasswordKey).value_or(QString());
    if (stored.isEmpty()) return PasswordCheck::None;
    for (const PasswordsGiven* given : givenscopes())
        if (given->m_stored.contains(stored)) return PasswordCheck::Accepted;
    PasswordPrompter* p = passwordprompter();
    if (!p) return PasswordCheck::Cancelled;
    QString accepted;
    const bool ok = p->prompt([&](const QString& typed) {
        if (verifypassword(stored, typed)) {
            accepted = typed;
            return true;
        }
        ui::tell(kWrongPassword, ui::Style::Exclamation);
        return false;
    });
    if (!ok) return PasswordCheck::Cancelled;
    if (!givenscopes().empty()) givenscopes().back()->m_stored.insert(stored);
    if (upgradelegacy && !ispasswordhash(stored)) {
        try {
            writextxx(db, kPasswordKey, hashpassword(accepted), RowWrite::ExistingOnly);
        } catch (const db::DbError&) {
            // The lock still holds with the old value; it is replaced next time.
        }
    }
    return PasswordCheck::Accepted;
}

void setprojectpassword(db::Database& db, const QString& plain) {
    writextxx(db, kPasswordKey, plain.isEmpty() ? QString() : hashpassword(plain), RowWrite::AddWhenMissing);
}

}  // namespace gj::project
