// The file list box as data: patterns without case, several patterns, every
// file for "*.*", name order, and a missing folder.
#include <QDir>
#include <QFile>

#include "platform/files/file_list.h"
#include "support/test_support.h"

using namespace gj;

namespace {

TEST(FileList, ListsTheFilesOfItsFolderThatMatchItsPatterns) {
    const QString folder = test::tempDir();
    for (const char* name : {"b.vxjf", "A.VXJF", "c.tkq", "d.qfmd", "noextension", "e.txt"}) {
        QFile f(folder + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(folder + QStringLiteral("/sub.vxjf"));
    files::FileList list;
    list.setpath(folder);
    EXPECT_EQ(list.count(), 6);  // "*.*": every file, folders never
    list.setpattern(QStringLiteral("*.vxjf"));
    EXPECT_EQ(list.names(), (QStringList{"A.VXJF", "b.vxjf"}));
    EXPECT_EQ(list.filepath(1), folder + QStringLiteral("/b.vxjf"));
    EXPECT_TRUE(list.name(2).isEmpty());
    list.setpattern(QStringLiteral("*.tkq;*.qfmd"));
    EXPECT_EQ(list.names(), (QStringList{"c.tkq", "d.qfmd"}));
    // A file added later shows after a refresh.
    QFile later(folder + QStringLiteral("/a.tkq"));
    ASSERT_TRUE(later.open(QIODevice::WriteOnly));
    later.close();
    EXPECT_EQ(list.count(), 2);
    list.refresh();
    EXPECT_EQ(list.names().first(), QStringLiteral("a.tkq"));
    list.setpath(folder + QStringLiteral("/missing"));
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.listindex(), -1);
}

}  // namespace
