// The project password as a salted hash, its check and the legacy value.
#include "project/password.h"

#include "open_fixture.h"

using namespace gj;
using namespace gj::project;
using gj::test::OpenFixture;

// Exercises the project password from its hashed text up to the check on a project database. The
// first three tests call the hashing, recognising, verifying and comparing functions on plain
// values. The last two work on the stored kPasswordKey value, with the fixture's prompter
// supplying the typed text, and their edit calls depend on order because each reads what an
// earlier step left.
TEST(ProjectPassword, HashesAreSaltedAndVerifyOnlyTheRightText) {
    const QString a = hashpassword(QStringLiteral("工程密码"));
    const QString b = hashpassword(QStringLiteral("工程密码"));
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_FALSE(a.contains(QStringLiteral("工程密码")));
    // Both texts must verify although they differ, so the salt has to be read back from the stored
    // value; hashing again and comparing the strings would fail.
    for (const QString& h : {a, b}) {
        EXPECT_TRUE(ispasswordhash(h));
        EXPECT_TRUE(verifypassword(h, QStringLiteral("工程密码")));
        EXPECT_FALSE(verifypassword(h, QStringLiteral("工程密")));
        EXPECT_FALSE(verifypassword(h, QString()));
    }
}

TEST(ProjectPassword, StoredValuesThatAreNoHashOfOursCountAsClearText) {
    const QString good = hashpassword(QStringLiteral("x"));
    // Splitting gives the scheme, the round count and two base64 fields, the key last, so a case
    // can spoil one field and keep the others well formed.
    const QStringList parts = good.split(QLatin1Char('$'));
    struct Case {
        QString stored;
        bool hash;
    };
    const QList<Case> cases = {
        {good, true},
        {QStringLiteral("1234"), false},
        {QStringLiteral("pbkdf2-sha256$abc$%1$%2").arg(parts[2], parts[3]), false},  // no count
        {QStringLiteral("pbkdf2-sha256$999999999$%1$%2").arg(parts[2], parts[3]),
         false},                                                              // far too many rounds
        {QStringLiteral("pbkdf2-sha256$1000$%1$AAAA").arg(parts[2]), false},  // short key
        {QStringLiteral("pbkdf2-sha256$1000$!!$%1").arg(parts[3]), false},    // not base64
        {QStringLiteral("md5$1$a$b"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ispasswordhash(c.stored), c.hash) << c.stored.toStdString();
    // A clear value is compared as it is; an empty one matches nothing.
    EXPECT_TRUE(verifypassword(QStringLiteral("1234"), QStringLiteral("1234")));
    EXPECT_FALSE(verifypassword(QStringLiteral("1234"), QStringLiteral("123")));
    // Even an empty typed text fails here, so a project without a password must be told apart
    // before verifying.
    EXPECT_FALSE(verifypassword(QString(), QString()));
}

TEST(ProjectPassword, ConstantTimeCompareIsExact) {
    EXPECT_TRUE(constanttimeequal(QByteArray("abc"), QByteArray("abc")));
    EXPECT_FALSE(constanttimeequal(QByteArray("abc"), QByteArray("abd")));
    // A comparison that stopped at the shorter input would call these equal.
    EXPECT_FALSE(constanttimeequal(QByteArray("abc"), QByteArray("ab")));
    EXPECT_TRUE(constanttimeequal(QByteArray(), QByteArray()));
}

TEST_F(OpenFixture, SettingThePasswordStoresItsHashAndAnEmptyOneRemovesTheLock) {
    edit([](db::Database& d) { setprojectpassword(d, QStringLiteral("abc")); });
    edit([](db::Database& d) {
        const QString stored = readxtxx(d, kPasswordKey).value_or(QString());
        EXPECT_TRUE(ispasswordhash(stored));
        EXPECT_TRUE(verifypassword(stored, QStringLiteral("abc")));
    });
    passwords->typed = {QStringLiteral("abc")};
    edit([](db::Database& d) { EXPECT_EQ(checkprojectpassword(d), PasswordCheck::Accepted); });
    edit([](db::Database& d) { setprojectpassword(d, QString()); });
    edit([](db::Database& d) { EXPECT_EQ(checkprojectpassword(d), PasswordCheck::None); });
    // Two checks but one prompt: the check that returned None never asked.
    EXPECT_EQ(passwords->shown, 1);
}

TEST_F(OpenFixture, WithoutAPromptAPasswordCountsAsCancelledAndATemplateKeepsItsClearValue) {
    // Written directly, because setprojectpassword would store a hash.
    setting(kPasswordKey, QStringLiteral("clear"));
    passwords->typed = {QStringLiteral("clear")};
    // A template is checked without being rewritten.
    edit([](db::Database& d) { EXPECT_EQ(checkprojectpassword(d, false), PasswordCheck::Accepted); });
    edit([](db::Database& d) { EXPECT_EQ(readxtxx(d, kPasswordKey), QStringLiteral("clear")); });
    setpasswordprompter(nullptr);
    edit([](db::Database& d) { EXPECT_EQ(checkprojectpassword(d), PasswordCheck::Cancelled); });
}
