#pragma once
// A new entry of the current unit's sub-item fee-file list (子目组价,
// fylist): a general fee file for a chapter, or one of the fixed kinds
// (调试工程 19, equipment purchase 26 to 30), which keep their number. The
// entry's fee program is not made here; the opener reloads the lists.
#include <QString>
#include <QStringList>

namespace gj::project {
class ProjectSession;
}

namespace gj::conversions {

inline const QString kNoFeeName = QStringLiteral("名称不能为空！");
inline const QString kNoFeeChapter = QStringLiteral("所属章节不能为空！");
inline const QString kNoFeeKind = QStringLiteral("取费分类不能为空！");
inline const QString kFeeChapterTaken = QStringLiteral("新建的章节已存在！");
inline const QString kFeeKindTaken = QStringLiteral("当前费用文件类别已存在！");
inline const QString kNoFeeNumber = QStringLiteral("没有可用的费用文件编号！");

// The kinds offered, the first the default.
QStringList feefilekinds();

// The dialog's boxes: kind and chapter are read as the text before the
// first "-".
struct NewFeeFile {
    QString kind = QStringLiteral("0-一般取费");
    QString name;
    QString chapter = QStringLiteral("0-默认分部");
    QString note;
};

enum class NewFeeOutcome {
    Created,       // an entry was added and is the current fee file
    Existing,      // an entry of that name existed; it is the current one
    NoName,
    NoChapter,
    NoKind,
    ChapterTaken,  // a general file for that chapter exists
    KindTaken,     // the number is taken already
    NoNumber,      // every general number below 26 is taken
};

// The number a general file of the unit takes: one more than the largest
// general number (not 10, 19, 26 and above, nor a fee-summary entry of
// lb -1), skipping 10 and 19; 0 when that would reach 26.
int nextgeneralfeefile(project::ProjectSession& session);

// OK of the dialog. Every refusal is told and keeps the dialog open; the
// entry is added with the current sheet as lb, and curfeefile becomes its
// number (or that of the entry of the same name).
NewFeeOutcome createfeefile(project::ProjectSession& session, const NewFeeFile& entry);

}  // namespace gj::conversions
