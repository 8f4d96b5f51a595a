#pragma once
// Folder platform/common/: what every subsystem shares below them all: these
// small procedures, the row colours and level names, item files and the
// program-wide facts (program_state.h). It includes no subsystem's header.
//
// The small procedures every part of the program calls: file presence, the
// open/save file dialog with its checks, file titles, the multiplier of a
// unit text, file copy and find, next row ids, amounts in Chinese capital
// words and the string scrambler of the quota libraries.
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>
#include <optional>

namespace gj::db {
class Database;
}

namespace gj::common {

// True when the file can be opened for reading. Folders, empty paths and
// unreadable files give false.
bool fileexists(const QString& path);

// ---------------------------------------------------------------------------
// File dialog

// Shows the open or save dialog. The program installs one that shows a
// QFileDialog (forms/file_chooser_dialog.h); tests install a scripted one.
class FileChooser {
public:
    enum class Mode { Open, Save };
    virtual ~FileChooser() = default;
    // The chosen full path, or an empty text when the user cancels. filter is
    // in the program's "caption|pattern|" form (see qtFileFilter). The chooser
    // does not ask about overwriting: filedialog asks its own question.
    virtual QString choose(Mode mode, const QString& defaultName, const QString& initialFolder,
                           const QString& title, const QString& filter) = 0;
};

// Installs the chooser used by filedialog; returns the previous one. Without
// one (or after installing nullptr) every dialog counts as cancelled.
std::unique_ptr<FileChooser> setFileChooser(std::unique_ptr<FileChooser> chooser);
FileChooser* fileChooser();

// Turns the program's filter "造价文件|*.vxqd|报表|*.vxbb;*.xls|" into Qt's
// "造价文件 (*.vxqd);;报表 (*.vxbb *.xls)". "*.*" becomes "*" (names without a
// point are files too). A caption without a pattern is dropped.
QString qtFileFilter(const QString& filter);

// The extension of a path as filedialog judges it: the lower-cased text after
// the last "." of the file name (the whole name when it has no ".").
QString dialogExtension(const QString& path);

// Shows the file dialog and checks the choice. mode 1 opens, any other value
// saves (callers pass 2). ext1/ext2 are the accepted extensions without the
// point ("vxqd"); ext2 may be "*" to accept any. Returns the chosen path, or
// an empty text when the user cancels, the file to open does not exist or is
// not of an accepted kind, or the user declines to overwrite an existing file.
QString filedialog(const QString& defaultName, int mode, const QString& initialFolder, const QString& title,
                   const QString& filter, const QString& ext1, const QString& ext2);

// ---------------------------------------------------------------------------
// Paths and files

// The file name without folder and without its last extension: a.b.vxqd gives
// a.b. Folders are split at "\" and "/". An empty text when the path is empty
// or the name has no ".".
QString filetitle(const QString& path);

// A name usable as a file name inside a fixed folder (typed by the user or
// taken from a setting or a list): not empty, no separator, no "..", no
// drive or stream (":"), no control character, not absolute.
bool plainfilename(const QString& name);

// The number formed by the leading digits of the unit text, which are removed
// from it (100m3 gives 100 and leaves m3); 1 when there are none.
double unitfactor(QString& unit);

// Copies a file: the source is written to a temporary file beside the target,
// which then replaces the target in one rename. Returns false when the source
// cannot be read or the target cannot be written; the target is then left as
// it was.
bool shellcopy(const QString& from, const QString& to);

// One entry of a folder, as findfile gives it.
struct FindData {
    QString name;  // file name without folder
    QString path;  // full path
    qint64 size = 0;
    QDateTime creationTime;
    QDateTime lastAccessTime;
    QDateTime lastWriteTime;
    bool directory = false;
    bool readOnly = false;
    bool hidden = false;
};

// The first entry (by name, case ignored) matching the pattern, a folder
// followed by a name that may hold * and ? ("/x/定额文件/*.dde"). "\" and "/"
// both separate folders. Empty when nothing matches.
std::optional<FindData> findfile(const QString& pattern);

// A 16-bit value read as unsigned: the value itself when it is 1 or more,
// else the value plus 65536 (0 gives 65536, -1 gives 65535).
qint32 unsignedword(qint16 value);

// max(stid) + 1 of the table; 1 when the table has no rows. The table and its
// stid column are checked against the schema. Throws gj::db::DbError when the
// table or column is missing or the query fails.
qint64 nextstid(db::Database& db, const QString& table);
// The next free row id of tjb: 1 + the larger of max(id) and the highest id
// the project ever gave a row that was deleted since (kept in xtxx under
// kTjbIdMark), so a new row never takes a deleted row's id and the records
// that may still name it; 1 for a new project. Throws gj::db::DbError like
// nextstid.
qint64 nexttjbid(db::Database& db);
// Raises the project's mark of used row ids to `id` when it is lower (the
// row `id` is being deleted). Without an xtxx table nothing is kept. Throws
// gj::db::DbError; runs inside the caller's transaction.
void keeptjbid(db::Database& db, qint64 id);
inline const QString kTjbIdMark = QStringLiteral("已用行号");

// ---------------------------------------------------------------------------
// Chinese capital words

// The amount in capital words: 1005 gives 壹仟零伍元, 12.34 gives
// 壹拾贰元叁角肆分, 0 gives 零, -5 gives 负伍元. Two decimals at most, cut
// (not rounded). Digits above the eighth form a group closed with 亿. An
// amount that is not finite gives an empty text.
QString amountinwords(double amount);

// The capital numeral of one digit 0-9 (零 壹 … 玖); empty for anything else.
QString digitinwords(int digit);

// ---------------------------------------------------------------------------
// Scrambler

// The four key bytes a quota library carries for its scrambled amounts.
using ScrambleKey = std::array<quint8, 4>;

// The text in GBK bytes, each combined by exclusive or with the key, written
// as two letters A-P per byte (low four bits first). Empty when the text
// cannot be written in GBK.
QString scramble(const QString& text, const ScrambleKey& key);
// The reverse of scramble. A text that reads as a number comes back
// unchanged. Empty for an empty text, a text of odd length, a text holding
// anything but the letters A-P, or bytes that are not GBK text.
QString unscramble(const QString& text, const ScrambleKey& key);

}  // namespace gj::common
