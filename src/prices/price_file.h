#pragma once
// Price files (价格文件, .vxjg) and the adjusted-materials list (.tzcl): the
// one place that creates, opens, checks and writes them.
//
// A price file is an SQLite database with three tables and no keys:
//   jgk   cjid Text (as wide as the price list it came from), scdj Double
//         — one market price per resource code; a lookup takes the first row;
//   jgsy  cjid Text(20), cjid1 Text(20), scdj Double, note Text(60)
//         — alternatives: prices of other resources offered for cjid;
//   xt    mc Text(50), yj Text(50), Version Text(10) "V2.0", zy Text(40)
//         — exactly one header row; zy names the quota library.
// An adjusted-materials list (<library>.tzcl in 价格文件) needs only jgk,
// of which only cjid is read.
//
// Every file is written under a temporary name beside its target and renamed
// over it only when it is complete: a failure leaves the old file as it was
// and no half-made file behind. Our price files carry no password (the one
// older files carried is a setting, app/password_setting.h).
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/db/database.h"

namespace gj::project {
class ProjectSession;
}

namespace gj::prices {

inline const QString kPriceFileExtension = QStringLiteral(".vxjg");
inline const QString kAdjustedListExtension = QStringLiteral(".tzcl");
inline const QString kPriceFileVersion = QStringLiteral("V2.0");

struct PriceFileHeader {
    QString mc;       // name of the price file
    QString yj;       // basis of the prices (编制依据)
    QString version;  // "V2.0"
    QString zy;       // quota library the prices belong to
};

struct PriceAlternative {
    QString cjid1;  // the resource whose price is quoted
    double scdj = 0;
    QString note;
};

class PriceFile {
public:
    ~PriceFile();
    PriceFile(const PriceFile&) = delete;
    PriceFile& operator=(const PriceFile&) = delete;

    // Opens a price file. A file that is missing, is not an SQLite database
    // or lacks jgk, jgsy or xt is refused: nullptr, with *error (when given)
    // a message that names the file. Nothing is written by opening.
    static std::unique_ptr<PriceFile> open(const QString& path, QString* error, bool readOnly = false);
    // Opens an adjusted-materials list (.tzcl) read-only: only jgk is needed.
    static std::unique_ptr<PriceFile> openadjustedlist(const QString& path, QString* error);

    // The market price of a code: the first jgk row of that code (codes
    // compare without case); nullopt when the file has none or the price is
    // empty.
    std::optional<double> price(const QString& code);
    // The jgsy rows of a code, in stored order; empty for an adjusted list.
    QList<PriceAlternative> alternatives(const QString& code);
    // Every code of jgk (the codes an adjusted list names).
    QSet<QString> codes();
    // The header row; empty fields when xt has no row.
    PriceFileHeader header();
    // Replaces the header by exactly one row.
    void setheader(const PriceFileHeader& header);

    QString path() const;
    db::Database& db() { return m_db; }

private:
    PriceFile() = default;
    static std::unique_ptr<PriceFile> openchecked(const QString& path, QString* error, bool readOnly,
                                                  const QStringList& needed);
    db::Database m_db;
};

// Makes the price file `target` from the quota library at `library`: every
// row of the library's cjb (code and market price) into jgk, an empty jgsy
// and the one xt row `header` (Version always "V2.0"). Built beside the
// target and renamed over it only when complete; an existing target is
// replaced then. Returns an empty text on success, else the message to
// show (the library that cannot be read is named) — the target is then as
// it was and nothing is left behind.
QString createpricefile(const QString& target, const QString& library, const PriceFileHeader& header);

// Copies the price file `source` to `target` unchanged (its header too).
// Refused when the source is no price file or when source and target are
// one file; an existing target is replaced only by a complete copy.
// Returns an empty text on success, else the message to show.
QString copypricefile(const QString& source, const QString& target);

// A compacted copy of the open price file `source` as `target`, which
// `change` may then alter: it gets the copy open read-write inside one
// transaction and returns an empty text or the message to show (the copy is
// then dropped). Built beside the target and renamed over it only when
// complete; refused when the target is the source's own file. Returns an
// empty text on success, else the message to show.
QString derivepricefile(PriceFile& source, const QString& target,
                        const std::function<QString(db::Database&)>& change = {});

// 另存材价: the window's changed prices as the price file `target`: every
// code of the project price list whose market price differs from its quota
// price into jgk, an empty jgsy and one xt row (mc and yj the file's title,
// Version "V2.0", zy the unit's quota library). Same safe write as above.
// Returns an empty text on success, else the message to show; `written`,
// when given, gets the number of prices the file holds.
QString savepricefile(project::ProjectSession& session, const QString& target, int* written = nullptr);

// The words that end a price file written by 另存材价 or 导出价格文件:
// where it went and how many prices it holds.
QString pricefilesaved(const QString& target, int prices);

}  // namespace gj::prices
