/*
 * Checks the shared helper functions of the gj::common namespace through their visible results:
 * file tests and copies, the open and save dialog, text conversions, amounts in Chinese words and
 * the scrambling of text. File tests work on real files in a temporary folder and then read the
 * folder back, so leftovers count as failures too. Dialog tests replace the chooser by a scripted
 * one that records its arguments, while the messages shown are collected by test::prompts(); both
 * are shared state, so loops clear the prompts and the fixture removes the chooser after each
 * test. The pure conversions are driven by tables of input and expected output.
 */
#include "platform/common/shared_procedures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cmath>
#include <limits>

#include "platform/numbers/numbers.h"
#include "support/test_support.h"

namespace gj::common {
namespace {

// ASSERT_TRUE leaves only this helper, not the test that called it: after a failed open the test
// is marked failed but runs on. It also forces the return type to be void.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// A file that can't be opened reads as empty bytes, just like an empty file. The copy tests
// therefore compare with non-empty contents, where a lost target shows up as a difference.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// ---------------------------------------------------------------------------
// fileexists

TEST(FileExists, OnlyReadableFilesCount) {
    // A folder exists on disk but must still be reported as false, both for a subfolder and for
    // the temporary folder itself.
    const QString dir = test::tempDir();
    writeFile(dir + "/a.vxqd", "x");
    writeFile(dir + "/空.txt", "");
    QDir(dir).mkdir("sub");
    EXPECT_TRUE(fileexists(dir + "/a.vxqd"));
    EXPECT_TRUE(fileexists(dir + "/空.txt"));  // an empty file still opens
    EXPECT_FALSE(fileexists(dir + "/missing.vxqd"));
    EXPECT_FALSE(fileexists(dir + "/sub"));
    EXPECT_FALSE(fileexists(dir));
    EXPECT_FALSE(fileexists(QString()));
}

// ---------------------------------------------------------------------------
// filedialog

struct ChooserCall {
    FileChooser::Mode mode;
    QString defaultName, folder, title, filter;
};

// Stands in for the real dialog: it records each request and returns a fixed answer. The list
// belongs to the fixture and is held here by plain pointer, so this object must not be used after
// the fixture is gone.
class ScriptedChooser : public FileChooser {
public:
    ScriptedChooser(QString answer, QList<ChooserCall>* calls)
        : m_answer(std::move(answer)), m_calls(calls) {}
    QString choose(Mode mode, const QString& defaultName, const QString& folder, const QString& title,
                   const QString& filter) override {
        m_calls->append({mode, defaultName, folder, title, filter});
        return m_answer;
    }

private:
    QString m_answer;
    QList<ChooserCall>* m_calls;
};

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override { dir = test::tempDir(); }
    // Removing the chooser here, before the fixture's members are destroyed, keeps the installed
    // object from pointing at a list of calls that no longer exists.
    void TearDown() override { setFileChooser(nullptr); }
    // The user will pick this path (empty: cancel).
    void userPicks(const QString& path) { setFileChooser(std::make_unique<ScriptedChooser>(path, &calls)); }
    QString dir;
    QList<ChooserCall> calls;
};

TEST_F(FileDialogTest, PassesItsArgumentsToTheChooser) {
    // With a cancelling user each call ends right after the chooser, so the recorded requests can
    // be checked without any file on disk. The three calls use modes 2, 1 and 0 in that order,
    // which is the order of the entries in calls.
    userPicks(QString());
    EXPECT_EQ(filedialog("新工程.vxqd", 2, dir, "保存工程", "造价文件|*.vxqd|", "vxqd", "vxqd"), QString());
    EXPECT_EQ(filedialog("", 1, dir, "打开工程", "造价文件|*.vxqd|", "vxqd", "vxqd"), QString());
    EXPECT_EQ(filedialog("", 0, dir, "另存", "", "vxqd", "vxqd"), QString());
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].mode, FileChooser::Mode::Save);
    EXPECT_EQ(calls[0].defaultName, "新工程.vxqd");
    EXPECT_EQ(calls[0].folder, dir);
    EXPECT_EQ(calls[0].title, "保存工程");
    // The chooser gets the filter in its original caption and pattern form; turning it into Qt's
    // form is the separate job of qtFileFilter.
    EXPECT_EQ(calls[0].filter, "造价文件|*.vxqd|");
    EXPECT_EQ(calls[1].mode, FileChooser::Mode::Open);
    EXPECT_EQ(calls[2].mode, FileChooser::Mode::Save);  // any mode but 1 saves
    EXPECT_TRUE(test::prompts().texts().isEmpty());     // a cancel says nothing
}

TEST_F(FileDialogTest, WithoutAChooserEveryDialogIsCancelled) {
    setFileChooser(nullptr);
    EXPECT_EQ(filedialog("", 1, dir, "", "", "vxqd", "*"), QString());
}

// Open mode: the extension test on existing files.
TEST_F(FileDialogTest, OpenAcceptsOrRefusesByExtension) {
    QDir(dir).mkpath("vxbb");
    // A file is accepted when its last extension matches ext1 or ext2. For "plan.vxqd.bak" that is
    // "bak", so it is refused although "vxqd" occurs in the name. The xls files match neither
    // extension, so there the folder name alone decides.
    struct Case {
        QString file, ext1, ext2;
        bool accepted;
    } cases[] = {
        {"Plan.VXQD", "vxqd", "vxqd", true},  // compared without case
        {"plan.vxqd", "VXQD", "vxqd", true},
        {"my.plan.vxqd", "vxqd", "vxqd", true},  // the last point decides
        {"plan.vxqd.bak", "vxqd", "vxqd", false},
        {"readme.txt", "vxqd", "vxqd", false},
        {"readme", "vxqd", "vxqd", false},
        {"lib.dde", "vxqd", "dde", true},            // the second extension
        {"readme.txt", "vxqd", "*", true},           // "*" accepts any
        {"vxbb/report.xls", "vxqd", "vxqd", true},   // report files pass
        {"VXBB/report.xls", "vxqd", "vxqd", false},  // ... only in that spelling
    };
    // Needed for the last case: writeFile doesn't create folders, so the file below VXBB could not
    // be written without this.
    QDir(dir).mkpath("VXBB");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The shown messages add up from call to call. Without clearing them, the test for exactly
        // one message would fail at the second refused file.
        test::prompts().clear();
        const QString path = dir + "/" + c.file;
        writeFile(path, "x");
        userPicks(path);
        const QString got = filedialog("", 1, dir, "", "", c.ext1, c.ext2);
        if (c.accepted) {
            EXPECT_EQ(got, path);
            EXPECT_TRUE(test::prompts().texts().isEmpty());
        } else {
            EXPECT_EQ(got, QString());
            ASSERT_EQ(test::prompts().shown().size(), 1);
            EXPECT_EQ(test::prompts().shown()[0].style, ui::Style::Exclamation);
            EXPECT_EQ(test::prompts().shown()[0].text,
                      "对不起！当前[" + QFileInfo(path).fileName() + "]文件不是有效文件！");
        }
    }
}

TEST_F(FileDialogTest, OpenOfAMissingFileIsRefused) {
    userPicks(dir + "/gone.vxqd");
    // "*" as second extension lets any file pass the extension test, so a refusal here can come
    // only from the check that the file exists.
    EXPECT_EQ(filedialog("", 1, dir, "", "", "vxqd", "*"), QString());
    ASSERT_EQ(test::prompts().shown().size(), 1);
    EXPECT_EQ(test::prompts().shown()[0].text, "对不起！你要打开的文件不存在！");
    EXPECT_EQ(test::prompts().shown()[0].style, ui::Style::Exclamation);
}

TEST_F(FileDialogTest, SaveOverAnExistingFileAsksFirst) {
    const QString existing = dir + "/old.vxqd";
    writeFile(existing, "x");
    struct Case {
        ui::Answer answer;
        QString expected;
    } cases[] = {{ui::Answer::Yes, existing}, {ui::Answer::No, QString()}};
    // The same existing path is picked twice and only the answer differs: Yes returns the path, No
    // gives the same empty result as a cancel.
    for (const Case& c : cases) {
        test::prompts().clear();
        test::prompts().answer(c.answer);
        userPicks(existing);
        EXPECT_EQ(filedialog("old.vxqd", 2, dir, "", "", "vxqd", "vxqd"), c.expected);
        ASSERT_EQ(test::prompts().shown().size(), 1);
        EXPECT_EQ(test::prompts().shown()[0].text, "请注意！当前文件已存在,是否覆盖");
        EXPECT_EQ(test::prompts().shown()[0].style, ui::Style::Question);
    }
}

TEST_F(FileDialogTest, SaveOfANewFileNeedsNoQuestionAndNoExtension) {
    userPicks(dir + "/new.txt");  // the save dialog applies no extension test
    EXPECT_EQ(filedialog("", 2, dir, "", "", "vxqd", "vxqd"), dir + "/new.txt");
    EXPECT_TRUE(test::prompts().texts().isEmpty());
}

TEST(QtFileFilter, ConvertsCaptionPatternPairs) {
    // Captions and patterns are read in pairs. Pairs are joined with ";;", a ";" inside a pattern
    // list becomes a blank, and "*.*" becomes "*", because in Qt "*.*" would demand a point in the
    // name. A caption without a pattern gives nothing.
    const struct {
        QString in, out;
    } cases[] = {
        {"造价文件|*.vxqd|", "造价文件 (*.vxqd)"},
        {"造价文件|*.vxqd|所有文件|*.*|", "造价文件 (*.vxqd);;所有文件 (*)"},
        {"Excel|*.xls;*.xlsx|", "Excel (*.xls *.xlsx)"},
        {"造价文件|*.vxqd", "造价文件 (*.vxqd)"},  // last "|" missing
        {"孤立标题|", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(qtFileFilter(c.in), c.out) << c.in.toStdString();
}

// ---------------------------------------------------------------------------
// filetitle, unitfactor, unsignedword, digitinwords

TEST(FileTitle, NameWithoutFolderAndLastExtension) {
    // Both "\\" and "/" separate folders. A name without an extension gives an empty title, not
    // the name itself: "C:\\a\\readme" yields "", while "b.x.vxqd" loses only its last part and
    // yields "b.x".
    const struct {
        QString path, title;
    } cases[] = {
        {"C:\\a\\b.x.vxqd", "b.x"},
        {"C:\\a\\readme", ""},
        {"C:\\a.b\\readme", ""},  // a point in a folder does not count
        {"/home/u/我的工程文件/工程.vxqd", "工程"},
        {"/a.b/readme", ""},
        {"x.vxqd", "x"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(filetitle(c.path), c.title) << c.path.toStdString();
}

TEST(UnitFactor, LeadingDigitsAreTakenFromTheUnit) {
    // The function returns the leading number and also cuts it off the text passed in: "100m3"
    // returns 100 and leaves "m3". Without leading digits the factor is 1, but a written 0 counts
    // as 0. Reading stops at the point, so "1.5t" gives 1 and leaves ".5t".
    const struct {
        QString unit;
        double factor;
        QString rest;
    } cases[] = {
        {"100m3", 100, "m3"}, {"m3", 1, "m3"},        {"1.5t", 1, ".5t"},
        {"10", 10, ""},       {"0m", 0, "m"},         {"", 1, ""},
        {"10 m2", 10, " m2"}, {"1000kg", 1000, "kg"}, {"１００m", 1, "１００m"},  // only ASCII digits count
    };
    for (const auto& c : cases) {
        // unitfactor changes its argument, so each case works on a copy and the table keeps the
        // original text for the failure message.
        QString unit = c.unit;
        EXPECT_EQ(unitfactor(unit), c.factor) << c.unit.toStdString();
        EXPECT_EQ(unit, c.rest) << c.unit.toStdString();
    }
}

TEST(UnsignedWord, NonPositiveValuesWrap) {
    // Values up to and including 0 get 65536 added: -1 becomes 65535 and -32768 becomes 32768.
    // Zero becomes 65536, which a plain cast to an unsigned 16-bit value would not give.
    const struct {
        qint16 in;
        qint32 out;
    } cases[] = {{1, 1}, {32767, 32767}, {0, 65536}, {-1, 65535}, {-32768, 32768}};
    for (const auto& c : cases) EXPECT_EQ(unsignedword(c.in), c.out) << c.in;
}

TEST(DigitInWords, NumeralsAndNothingElse) {
    const QStringList numerals = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
    for (int d = 0; d <= 9; ++d) EXPECT_EQ(digitinwords(d), numerals[d]);
    // Numbers outside 0 to 9 give an empty text, so a caller must split a number into digits
    // first.
    EXPECT_EQ(digitinwords(-1), QString());
    EXPECT_EQ(digitinwords(10), QString());
}

// ---------------------------------------------------------------------------
// shellcopy

// Files of a folder, to see that no temporary file is left behind.
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(ShellCopy, CopiesAndReplacesTheTarget) {
    // Source and target lie in different folders, so the listing of the target folder shows only
    // what the copy itself put there.
    const QString from = test::tempDir(), to = test::tempDir();
    QByteArray big(300 * 1024, 'a');  // more than one buffer
    big[12345] = 'z';
    writeFile(from + "/源.vxqd", big);
    EXPECT_TRUE(shellcopy(from + "/源.vxqd", to + "/目标.vxqd"));
    EXPECT_EQ(readFile(to + "/目标.vxqd"), big);

    // Three bytes now go over a target of 307200 bytes. If the copy wrote into the old file
    // without shortening it, the old tail would still be there.
    writeFile(from + "/small.vxqd", "new");
    EXPECT_TRUE(shellcopy(from + "/small.vxqd", to + "/目标.vxqd"));
    EXPECT_EQ(readFile(to + "/目标.vxqd"), "new");  // replaced, not partly overwritten
    EXPECT_EQ(filesIn(to), QStringList{"目标.vxqd"});
    EXPECT_EQ(readFile(from + "/small.vxqd"), "new");
}

TEST(ShellCopy, FailureLeavesTheTargetAlone) {
    const QString dir = test::tempDir();
    writeFile(dir + "/target.vxqd", "keep");
    writeFile(dir + "/src.vxqd", "data");
    QDir(dir).mkdir("folder");
    // Covers both ends of the copy: a source that is absent, a folder or an empty path, and a
    // target that is a folder, an empty path or lies in a folder that doesn't exist.
    const struct {
        QString from, to;
    } cases[] = {
        {dir + "/missing.vxqd", dir + "/target.vxqd"},
        {dir + "/folder", dir + "/target.vxqd"},
        {dir + "/src.vxqd", dir + "/nofolder/target.vxqd"},
        {dir + "/src.vxqd", dir + "/folder"},
        {QString(), dir + "/target.vxqd"},
        {dir + "/src.vxqd", QString()},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(shellcopy(c.from, c.to)) << c.from.toStdString() << " -> " << c.to.toStdString();
        EXPECT_EQ(readFile(dir + "/target.vxqd"), "keep");
    }
    EXPECT_EQ(filesIn(dir), (QStringList{"src.vxqd", "target.vxqd"}));
    // The copy must not create the target's folder on its own.
    EXPECT_FALSE(QFileInfo::exists(dir + "/nofolder"));
}

// ---------------------------------------------------------------------------
// findfile

TEST(FindFile, FirstMatchByNameOrNothing) {
    const QString dir = test::tempDir();
    // Sizes and creation order are chosen to tell the files apart: Ab.dde is written last, so a
    // search in order of creation would return b.dde, and only Ab.dde is four bytes long.
    writeFile(dir + "/b.dde", "bb");
    writeFile(dir + "/C.dde", "ccc");
    writeFile(dir + "/a.txt", "a");
    writeFile(dir + "/Ab.dde", "abab");

    const auto first = findfile(dir + "/*.dde");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->name, "Ab.dde");  // name order, case ignored
    EXPECT_EQ(first->size, 4);
    EXPECT_FALSE(first->directory);
    EXPECT_TRUE(first->lastWriteTime.isValid());
    EXPECT_TRUE(first->creationTime.isValid());
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link, which makes two spellings of one file possible.
    EXPECT_EQ(QFileInfo(first->path).canonicalFilePath(), QFileInfo(dir + "/Ab.dde").canonicalFilePath());

    // The result carries the name as stored on disk, C.dde, not as the caller spelled it.
    const auto exact = findfile(dir + "/c.DDE");  // names match without case
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(exact->name, "C.dde");

    const auto backslash = findfile(dir + "\\*.txt");
    ASSERT_TRUE(backslash.has_value());
    EXPECT_EQ(backslash->name, "a.txt");

    EXPECT_FALSE(findfile(dir + "/*.qdk").has_value());
    EXPECT_FALSE(findfile(dir + "/nofolder/*.dde").has_value());
    EXPECT_FALSE(findfile(QString()).has_value());
    // A path that ends at the folder names no file, so the folder itself is not returned.
    EXPECT_FALSE(findfile(dir + "/").has_value());
}

// ---------------------------------------------------------------------------
// amountinwords

TEST(AmountInWords, ChineseCapitalWords) {
    // The whole part is read in groups of four digits. 123456789012.34 splits into 1234 for 亿,
    // 5678 for 万 and 9012 for the rest. A gap of zeros becomes a single 零, as in 1005 or
    // 100000001. Fractions are cut after the second decimal, so 1.239 ends in 叁分.
    const struct {
        double amount;
        const char* words;
    } cases[] = {
        {0, "零"},
        {-5, "负伍元"},
        {1005, "壹仟零伍元"},
        {1000, "壹仟元"},
        {10, "壹拾元"},
        {10010, "壹万零壹拾元"},
        {100000, "壹拾万元"},
        {10000001, "壹仟万零壹元"},
        {10010000, "壹仟零壹万元"},
        {10001000, "壹仟万壹仟元"},  // no 零 between the two lower groups
        {12.34, "壹拾贰元叁角肆分"},
        {10.05, "壹拾元伍分"},
        {0.5, "伍角"},
        {0.05, "伍分"},
        {1.239, "壹元贰角叁分"},  // cut, not rounded
        {1.503, "壹元伍角零分"},
        {99999999.99, "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {-1234.5, "负壹仟贰佰叁拾肆元伍角"},
        // Amounts of 亿 and more.
        {100000000, "壹亿元"},
        {100000001, "壹亿零壹元"},
        {100001000, "壹亿零壹仟元"},
        {100010000, "壹亿零壹万元"},
        {100100000, "壹亿零壹拾万元"},
        {101000000, "壹亿零壹佰万元"},
        {110000000, "壹亿壹仟万元"},
        {120000005, "壹亿贰仟万零伍元"},
        {1000000000, "壹拾亿元"},
        {123456789012.34, "壹仟贰佰叁拾肆亿伍仟陆佰柒拾捌万玖仟零壹拾贰元叁角肆分"},
        {1000000000000, "壹万亿元"},
        {-100000000.5, "负壹亿元伍角"},
    };
    for (const auto& c : cases) EXPECT_EQ(amountinwords(c.amount), QString::fromUtf8(c.words)) << c.amount;
    // NaN and infinity have no words; they give an empty text.
    EXPECT_EQ(amountinwords(std::numeric_limits<double>::quiet_NaN()), QString());
    EXPECT_EQ(amountinwords(std::numeric_limits<double>::infinity()), QString());
}

// ---------------------------------------------------------------------------
// scramble / unscramble

constexpr ScrambleKey kZeroKey{0, 0, 0, 0};
// Four different bytes, so a mix-up of key positions changes the result.
constexpr ScrambleKey kKey{0x5A, 0x13, 0xC7, 0x01};

TEST(Scramble, LettersOfEachByteLowBitsFirst) {
    // Each byte is combined with its key byte by XOR, then written as two letters, A for 0 to P
    // for 15, low half first. In "AAAAA" the second byte is 0x41^2 = 0x43: low half 3 gives D,
    // high half 4 gives E, hence "DE". The fifth byte uses the first key byte again and repeats
    // "AE".
    const struct {
        QString text;
        ScrambleKey key;
        QString scrambled;
    } cases[] = {
        {QString(QChar(31)), kZeroKey, "PB"},   // low bits 15, high bits 1
        {"AB", {1, 2, 3, 4}, "AEAE"},           // 0x41^1, 0x42^2 are both 0x40
        {"AAAAA", {1, 2, 3, 4}, "AEDECEFEAE"},  // the key repeats every four bytes
        {"中", kZeroKey, "GNAN"},               // GBK D6 D0, not three UTF-8 bytes
        {"", kKey, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scramble(c.text, c.key), c.scrambled) << c.text.toStdString();
        if (!c.text.isEmpty()) {
            EXPECT_EQ(unscramble(c.scrambled, c.key), c.text) << c.text.toStdString();
        }
    }
}

TEST(Scramble, RoundTripWithChineseText) {
    const QStringList texts = {"混凝土 C20 商品砼", "0.125", "人工费（元）", "a", "钢筋Φ10以内 ×1.05"};
    for (const QString& text : texts) {
        const QString s = scramble(text, kKey);
        ASSERT_FALSE(s.isEmpty()) << text.toStdString();
        EXPECT_EQ(s.size() % 2, 0);
        for (QChar c : s) EXPECT_TRUE(c >= 'A' && c <= 'P') << s.toStdString();
        // unscramble hands numeric text back unchanged, so scrambled text that looked like a
        // number would never be decoded.
        EXPECT_FALSE(num::isNumeric(s));
        EXPECT_EQ(unscramble(s, kKey), text);
        // This key differs from kKey in one bit of its first byte, which is enough to change the
        // first byte of the text.
        EXPECT_NE(unscramble(s, {0x5B, 0x13, 0xC7, 0x01}), text);  // the key matters
    }
}

TEST(Scramble, TextOutsideGbkGivesNothing) {
    // One character that GBK lacks empties the whole result, even though the two before it could
    // be encoded.
    EXPECT_EQ(scramble(QString::fromUtf8("价格😀"), kKey), QString());
}

TEST(Unscramble, NumbersAndBadTexts) {
    // Text that can't be decoded gives an empty result, not a partial one. Numeric text is passed
    // through before any decoding, with its blanks kept.
    const struct {
        QString in, out;
    } cases[] = {
        {"12.5", "12.5"},                           // numbers stay as they are
        {" -3 ", " -3 "}, {"0", "0"}, {"ABC", ""},  // odd length
        {"", ""},         {"AZ", ""},               // letters outside A-P
        {"ab", ""},                                 // lower case is not the alphabet
        {"中文", ""},     {"BI", ""},               // 0x81: a GBK lead byte without its second byte
    };
    for (const auto& c : cases) EXPECT_EQ(unscramble(c.in, kZeroKey), c.out) << c.in.toStdString();
}

}  // namespace
}  // namespace gj::common
