// A new entry of the unit's sub-item fee-file list: the refusals in their
// order, the number a general file takes, fixed kinds, an existing name.
#include "../../sheet/sheet_fixture.h"
#include "conversions/new_fee_file.h"

namespace gj::test {
namespace {

using conversions::NewFeeOutcome;

// Checks how createfeefile and nextgeneralfeefile add a fee file to the fylist rows with glid 3.
// SetUp empties those rows, so a test seeds the entries it needs with entry() and builds its
// request with named() or field by field. A call is judged by the outcome it returns, the messages
// the prompts recorded, the rows left in the table and, when an entry is created or found,
// s->curfeefile. Since prompts and rows accumulate within a test, the order of the calls matters.
class NewFeeFile : public SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so this check is needed
        // before the database is used.
        if (HasFatalFailure()) return;
        prompts().clear();
        d().execute(QStringLiteral("DELETE FROM fylist WHERE glid = 3"));
        // Another unit's files never count.
        entry(24, QStringLiteral("别的单位"), QStringLiteral("0"), 1, 4);
    }
    void entry(int id, const QString& mc, const QString& zj = QStringLiteral("0"), int lb = 1, qint64 glid = 3) {
        d().execute(QStringLiteral("INSERT INTO fylist (id, mc, zj, lb, glid) VALUES (?, ?, ?, ?, ?)"),
                    {id, mc, zj, lb, glid});
    }
    // Kind and chapter are passed as "number-name". The tests also pass a bare "3" as chapter, and
    // "3-土石方" matches an entry whose zj is "3", so the leading number is what counts.
    conversions::NewFeeFile named(const QString& name, const QString& kind = QStringLiteral("0-一般取费"),
                                  const QString& chapter = QStringLiteral("0-默认分部")) {
        conversions::NewFeeFile e;
        e.name = name;
        e.kind = kind;
        e.chapter = chapter;
        return e;
    }
    int count() { return d().scalar(QStringLiteral("SELECT count(*) FROM fylist WHERE glid = 3")).toInt(); }
};

TEST_F(NewFeeFile, AGeneralFileTakesTheNextNumberSkippingTenAndNineteenAndStopsBelowTwentySix) {
    // Defaults, fixed kinds and fee summaries (lb -1) do not count.
    entry(1, QStringLiteral("建筑工程"));
    entry(10, QStringLiteral("措施项目"), QStringLiteral("0"), 10);
    entry(19, QStringLiteral("调试"));
    entry(26, QStringLiteral("进口设备"));
    entry(30, QStringLiteral("普通设备"));
    entry(15, QStringLiteral("费用汇总"), QStringLiteral("0"), -1);
    // The rows stay from case to case, so the lists build on each other. After 2 to 9 the next
    // number would be 10, which is skipped for 11; after 18 it would be 19, skipped for 20; after
    // 25 nothing is left below 26.
    const struct {
        QList<int> present;  // general files added before
        int next;            // 0: none left
    } cases[] = {{{}, 2}, {{2, 3, 4, 5, 6, 7, 8, 9}, 11}, {{11, 12, 13, 14, 16, 17, 18}, 20}, {{20, 21, 22, 23, 24}, 25}, {{25}, 0}};
    for (const auto& c : cases) {
        for (int id : c.present) entry(id, QStringLiteral("一般%1").arg(id));
        // value(0) gives 0 for the empty first list, where at(0) would be out of range.
        EXPECT_EQ(conversions::nextgeneralfeefile(*s), c.next) << c.present.value(0);
    }
    const int before = count();
    EXPECT_EQ(conversions::createfeefile(*s, named(QStringLiteral("再来一个"))), NewFeeOutcome::NoNumber);
    EXPECT_EQ(prompts().texts(), QStringList{conversions::kNoFeeNumber});
    EXPECT_EQ(count(), before);
}

TEST_F(NewFeeFile, TheEntryIsWrittenForTheUnitAndBecomesTheCurrentFeeFile) {
    entry(1, QStringLiteral("建筑工程"));
    s->cursheet = 10;
    conversions::NewFeeFile e = named(QStringLiteral("土方工程"), QStringLiteral("0-一般取费"), QStringLiteral("3"));
    e.note = QStringLiteral("按土方分部取费");
    EXPECT_EQ(conversions::createfeefile(*s, e), NewFeeOutcome::Created);
    EXPECT_EQ(s->curfeefile, 2);
    db::Recordset r = d().query(QStringLiteral("SELECT mc, zj, note, lb FROM fylist WHERE id = 2 AND glid = 3"));
    ASSERT_FALSE(r.eof());
    EXPECT_EQ(r.field(0).toString(), QStringLiteral("土方工程"));
    EXPECT_EQ(r.field(1).toString(), QStringLiteral("3"));
    EXPECT_EQ(r.field(2).toString(), QStringLiteral("按土方分部取费"));
    // lb takes the number of the current sheet, set to 10 above.
    EXPECT_EQ(r.field(3).toInt(), 10);
    // A fixed kind keeps its number; an empty remark stays empty.
    EXPECT_EQ(conversions::createfeefile(*s, named(QStringLiteral("到现场设备"), QStringLiteral("27-到现场设备购置费"))),
              NewFeeOutcome::Created);
    EXPECT_EQ(s->curfeefile, 27);
    EXPECT_TRUE(d().scalar(QStringLiteral("SELECT note FROM fylist WHERE id = 27 AND glid = 3")).isNull());

    // An existing name adds nothing and makes that entry current.
    s->curfeefile = 1;
    // The name alone decides: this request carries chapter 0, while the stored entry has chapter
    // 3. The count of 3 below is made up of entries 1, 2 and 27.
    EXPECT_EQ(conversions::createfeefile(*s, named(QStringLiteral("土方工程"))), NewFeeOutcome::Existing);
    EXPECT_EQ(s->curfeefile, 2);
    EXPECT_EQ(count(), 3);
    EXPECT_TRUE(prompts().texts().isEmpty());
}

TEST_F(NewFeeFile, RefusalsAreToldInOrderAndAddNothing) {
    entry(1, QStringLiteral("建筑工程"));
    entry(2, QStringLiteral("土方工程"), QStringLiteral("3"));
    entry(26, QStringLiteral("进口设备"));
    // The first three rows fill in one more field at a time, which fixes the order: name, then
    // chapter, then kind. A name of blanks counts as none. The last row shows that a kind with a
    // number and a name is still refused when it is not a known one.
    const struct {
        const char* kind;
        const char* name;
        const char* chapter;
        NewFeeOutcome outcome;
        QString message;
    } cases[] = {
        {"", "  ", "", NewFeeOutcome::NoName, conversions::kNoFeeName},
        {"", "砌筑", "", NewFeeOutcome::NoChapter, conversions::kNoFeeChapter},
        {"", "砌筑", "4", NewFeeOutcome::NoKind, conversions::kNoFeeKind},
        {"0-一般取费", "砌筑", "3-土石方", NewFeeOutcome::ChapterTaken, conversions::kFeeChapterTaken},
        {"26-进口设备购置费", "进口设备二", "0-默认分部", NewFeeOutcome::KindTaken, conversions::kFeeKindTaken},
        {"12-自编类别", "自编", "0-默认分部", NewFeeOutcome::NoKind, conversions::kNoFeeKind},
    };
    for (const auto& c : cases) {
        // Without clearing, the messages of earlier cases would pile up and the comparison with a
        // single text would fail.
        prompts().clear();
        conversions::NewFeeFile e;
        e.kind = QString::fromUtf8(c.kind);
        e.name = QString::fromUtf8(c.name);
        e.chapter = QString::fromUtf8(c.chapter);
        EXPECT_EQ(conversions::createfeefile(*s, e), c.outcome) << c.name;
        EXPECT_EQ(prompts().texts(), QStringList{c.message}) << c.name;
        EXPECT_EQ(prompts().shown().value(0).style, ui::Style::Information);
    }
    EXPECT_EQ(count(), 3);
    // Chapter 3 for a fixed kind is no general file of that chapter.
    EXPECT_EQ(conversions::createfeefile(*s, named(QStringLiteral("调试工程"), QStringLiteral("19-调试工程"),
                                                   QStringLiteral("3"))),
              NewFeeOutcome::Created);
    EXPECT_EQ(s->curfeefile, 19);
}

}  // namespace
}  // namespace gj::test
