#pragma once
// The project's own password (settings row 密码): a lock asked for when a
// project opens, not an encryption of the file. It is stored as a salted
// PBKDF2-SHA256 hash, "pbkdf2-sha256$<iterations>$<salt>$<key>" (salt and
// key in base64), and compared in constant time. Files written by older
// versions carry the password in the clear; such a value is still accepted
// and is replaced by its hash in the working copy as soon as the right
// password has been typed.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

#include "platform/db/database.h"

namespace gj::project {

inline const QString kPasswordKey = QStringLiteral("密码");
inline const QString kWrongPassword = QStringLiteral("输入密码无效！");

// The stored form of a password: a fresh random salt every call.
QString hashpassword(const QString& plain);
// Whether a stored value is a hash of ours (else a legacy clear value).
bool ispasswordhash(const QString& stored);
// Whether typed matches the stored value (hash or legacy clear value). An
// empty stored value matches nothing.
bool verifypassword(const QString& stored, const QString& typed);
// Equal bytes, in time that depends on the lengths only.
bool constanttimeequal(const QByteArray& a, const QByteArray& b);

// Asks for a password until the check accepts one or the user cancels. The
// check shows its own message for a wrong password; the prompt then clears
// its text and stays open. The program installs the dialog Frmmm; tests
// install a scripted one.
class PasswordPrompter {
public:
    virtual ~PasswordPrompter() = default;
    // true when a typed text was accepted, false when cancelled.
    virtual bool prompt(const std::function<bool(const QString& typed)>& check) = 0;
};

// Installs the prompter; returns the previous one. Without one every prompt
// counts as cancelled.
std::unique_ptr<PasswordPrompter> setpasswordprompter(std::unique_ptr<PasswordPrompter> prompter);
PasswordPrompter* passwordprompter();

enum class PasswordCheck {
    None,       // no row 密码, or an empty value: nothing asked
    Accepted,   // the right password was typed
    Cancelled,  // the user cancelled the prompt
};

// Asks for the project password of db when it has one. A wrong text gets
// kWrongPassword (exclamation) and may be typed again. With
// upgradelegacy, a legacy clear value that was accepted is replaced by its
// hash in db (the working copy; the user's file follows when saved).
PasswordCheck checkprojectpassword(db::Database& db, bool upgradelegacy = true);

// While one lives, a project whose password was accepted once is accepted
// again without a question: a command that reads a protected project more
// than once (its unit tree listed, then its units copied; a unit pasted,
// then its tables copied) asks for the password once, before it adds
// anything, and its later reads go on without asking (a dialog holds one
// for as long as it shows the project). What is accepted is kept by the
// scope made last, until it ends; only the stored value is kept, never
// what was typed.
class PasswordsGiven {
public:
    PasswordsGiven();
    ~PasswordsGiven();
    PasswordsGiven(const PasswordsGiven&) = delete;
    PasswordsGiven& operator=(const PasswordsGiven&) = delete;

private:
    friend PasswordCheck checkprojectpassword(db::Database&, bool);
    QSet<QString> m_stored;
};

// Stores the project password as its hash; an empty text removes the lock
// (the row keeps an empty value).
void setprojectpassword(db::Database& db, const QString& plain);

}  // namespace gj::project
