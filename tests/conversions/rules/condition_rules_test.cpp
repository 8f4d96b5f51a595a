// The grammar of condition rules and the conversion record.
#include <gtest/gtest.h>

#include "conversions/condition_rules.h"
#include "conversions/conversion_record.h"
#include "platform/db/database.h"
#include "support/project_db.h"

namespace gj::conversions {
namespace {

// Checks the text forms that the conversion stores and reads, without a dialog or a sheet. The
// first test parses a condition's rule text into four coefficients and a list of tagged entries,
// each driven by one row of this table. The second writes records into an in-memory project
// database and reads them back, then checks how a record's pieces are split and joined with
// backslashes.
struct RuleCase {
    const char* name;
    QString hsnr;
    std::array<QString, 4> coefficients;
    QStringList entries;
};

TEST(ConditionRule, ReadsCoefficientsAndEntries) {
    const QString one = QStringLiteral("1");
    // The order of the tests for markers decides the tag: a||b>c=d holds all three and is taken by
    // the || first. Behind ||, a leading * makes a coefficient and other text a quantity. Four
    // characters are read after a keyword, so 1.125 gives 1.12.
    const RuleCase cases[] = {
        {"keywords anywhere, upper case read lower", QStringLiteral("说明 RGXS=1.15 JXXS=1.05"),
         {one, QStringLiteral("1.15"), one, QStringLiteral("1.05")}, {}},
        {"four characters, rounded to 2 decimals", QStringLiteral("djxs=1.125"), {QStringLiteral("1.12"), one, one, one}, {}},
        {"0, a word or a missing value give 1", QStringLiteral("rgxs=0 clxs=abcd jxxs="), {one, one, one, one}, {}},
        {"entries after the first line, markers in order",
         QStringLiteral("clxs=1.05\r\nC01||+0.5\r\nm04||*1.1\r\nc02>c03\r\nm04=0.08\r\nno marker\r\na||b>c=d"),
         {one, one, QStringLiteral("1.05"), one},
         {QStringLiteral("数量:c01\\+0.5"), QStringLiteral("系数:m04\\*1.1"), QStringLiteral("替换:c02>c03"),
          QStringLiteral("改量:m04=0.08"), QStringLiteral("数量:a\\b>c=d")}},
        {"the first line is never an entry", QStringLiteral("c02>c03\r\nc04>c05"), {one, one, one, one},
         {QStringLiteral("替换:c04>c05")}},
        {"lines split at CR LF only", QStringLiteral("rgxs=1.1\nc02>c03"), {one, QStringLiteral("1.1"), one, one}, {}},
        {"no marker anywhere: no entries", QStringLiteral("rgxs=1.1\r\n说明"), {one, QStringLiteral("1.1"), one, one}, {}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A coefficient that cannot be used becomes the text 1, never an empty one, so callers
        // need not treat a missing value apart.
        const ConditionRule r = parseconditionrule(c.hsnr);
        EXPECT_EQ(r.coefficients, c.coefficients);
        EXPECT_EQ(r.entries, c.entries);
    }
    // The kind is told by the tag in front of the colon, and an unknown tag gives None.
    EXPECT_EQ(entrykind(QStringLiteral("替换:a>b")), EntryKind::Replacement);
    EXPECT_EQ(entrykind(QStringLiteral("其他:a")), EntryKind::None);
}

TEST(ConversionRecord, OneRecordPerItemAndKind) {
    db::Database d;
    d.openMemory();
    project::createprojectdatabase(d);
    writeconversionrecord(d, 7, 2, QStringLiteral("12\\0\\1"));
    // The same item and kind again: the text is replaced, while item 8 keeps its own record.
    writeconversionrecord(d, 7, 2, QStringLiteral("15\\1\\0"));
    writeconversionrecord(d, 8, 2, QStringLiteral("3\\0\\0"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM hsb WHERE id = 7")).toInt(), 1);
    EXPECT_EQ(conversionrecord(d, 7, 2), QStringLiteral("15\\1\\0"));
    // A missing record gives nullopt, which keeps it apart from a record with empty text.
    EXPECT_EQ(conversionrecord(d, 7, 5), std::nullopt);
    // A second record of a kind left by an older file goes on the next write.
    d.execute(QStringLiteral("INSERT INTO hsb (id, lb, nr) VALUES (7, 2, 'old')"));
    writeconversionrecord(d, 7, 2, QStringLiteral("20\\0\\0"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM hsb WHERE id = 7 AND lb = 2")).toInt(), 1);
    EXPECT_EQ(conversionrecord(d, 7, 2), QStringLiteral("20\\0\\0"));
    EXPECT_TRUE(isconverted(d, 8));
    EXPECT_FALSE(isconverted(d, 9));
    // Only a kind-5 record still marks the item converted.
    writeconversionrecord(d, 9, 5, QString());
    EXPECT_TRUE(isconverted(d, 9));

    // A backslash ends a piece, so a trailing one does not add an empty piece, and text without it
    // is read as well.
    EXPECT_EQ(recordpieces(QStringLiteral("1\\0\\")), (QStringList{QStringLiteral("1"), QStringLiteral("0")}));
    EXPECT_EQ(recordpieces(QStringLiteral("a\\b")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Writing ends each piece with a backslash, the last one too, and an empty list gives empty
    // text.
    EXPECT_EQ(recordtext({QStringLiteral("12"), QStringLiteral("0")}), QStringLiteral("12\\0\\"));
    EXPECT_EQ(recordtext({}), QString());
}

}  // namespace
}  // namespace gj::conversions
