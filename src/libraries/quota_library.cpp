#include "libraries/quota_library.h"

#include "platform/common/shared_procedures.h"
#include "libraries/bill_library.h"
#include "libraries/material_libraries.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/numbers/numbers.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"

#include <QDir>
#include <cmath>
#include <optional>
#include <QFile>
#include <QFileInfo>

namespace gj::libraries {

std::optional<QString> libraryfile(const QString& folder, const QString& name, const QString& extension) {
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char(':')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char('/')) || name.contains(QStringLiteral("..")) || name == QStringLiteral("."))
        return std::nullopt;
    const auto dir = files::ProgramFolder::inside(folder);
    if (!dir) return std::nullopt;
    return files::ProgramFolder::fileIn(*dir, name + extension);
}

QString libpasswordfor(const QString& dmmPath, const QString& regionPassword) {
    QFile f(dmmPath);
    if (!f.exists()) return regionPassword;
    if (!f.open(QIODevice::ReadOnly)) return regionPassword;
    // The first item: leading blanks skipped, up to a comma or line end; a
    // double-quoted item may hold commas and loses its quotes.
    const QString text = QString::fromUtf8(f.read(4096));
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' ')) ++i;
    if (i < text.size() && text.at(i) == QLatin1Char('"')) {
        const int end = text.indexOf(QLatin1Char('"'), i + 1);
        return end < 0 ? text.mid(i + 1).section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'))
                       : text.mid(i + 1, end - i - 1);
    }
    int end = i;
    while (end < text.size() && text.at(end) != QLatin1Char(',') && text.at(end) != QLatin1Char('\n') &&
           text.at(end) != QLatin1Char('\r'))
        ++end;
    return text.mid(i, end - i);
}

std::optional<double> compositionamount(const LibraryState& st, const QVariant& stored) {
    if (stored.isNull()) return std::nullopt;
    QString text = stored.toString().trimmed();
    if (st.libv2) text = common::unscramble(text, st.scramblekey);
    double v = 0;
    if (num::isNumeric(text, &v)) return v;
    // A REAL column may give an exponent form ("1e-05") that the plain test refuses.
    bool ok = false;
    v = text.toDouble(&ok);
    if (ok) return v;
    return std::nullopt;
}

QVariant storedcompositionamount(const LibraryState& st, double amount) {
    if (st.libv2) return common::scramble(num::plainText(amount), st.scramblekey);
    return amount;
}

namespace {

// A class number is small; anything past this reads as no class.
constexpr double kLastClass = 999;

// The number a stored class or factor holds, when it holds one.
std::optional<double> storednumber(const QVariant& stored) {
    if (stored.isNull() || !stored.isValid()) return std::nullopt;
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool: {
        const double v = stored.toDouble();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    default:
        break;
    }
    const QString text = stored.typeId() == QMetaType::QByteArray ? QString::fromUtf8(stored.toByteArray()).trimmed()
                                                                  : stored.toString().trimmed();
    double v = 0;
    if (text.isEmpty() || !num::isNumeric(text, &v) || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

int threematerialclass(const QVariant& stored) {
    const std::optional<double> v = storednumber(stored);
    if (!v || *v < 1 || *v > kLastClass) return 0;
    return int(std::floor(*v));
}

double threematerialfactor(const QVariant& stored) { return storednumber(stored).value_or(0.0); }

QString threematerialclasssql(const QString& c) {
    const QString number = QStringLiteral("CASE WHEN typeof(%1) IN ('integer', 'real') THEN %1 "
                                          "WHEN typeof(%1) = 'text' AND trim(%1) <> '' AND trim(%1) NOT GLOB "
                                          "'*[^0-9.]*' AND trim(%1) NOT GLOB '*.*.*' THEN CAST(trim(%1) AS REAL) "
                                          "ELSE 0 END")
                               .arg(c);
    return QStringLiteral("(CASE WHEN (%1) >= 1 AND (%1) <= %2 THEN CAST((%1) AS INTEGER) ELSE 0 END)")
        .arg(number)
        .arg(kLastClass);
}

namespace {

QString fieldText(const db::Recordset& rs, int index) {
    if (index >= rs.fieldCount()) return {};
    return rs.field(index).toString();
}

// Each later step of the opening is skipped when it fails, so one damaged
// table does not keep the rest of the library from being usable.
template <typename F>
void step(F&& f) {
    try {
        f();
    } catch (const db::DbError&) {
    }
}

// The titles of the files of `dir` with the extension, by name.
QStringList titlesin(const QString& dir, const QString& extension) {
    QStringList out;
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : entries)
        if (fi.fileName().endsWith(extension, Qt::CaseInsensitive))
            out << fi.fileName().left(fi.fileName().size() - extension.size());
    return out;
}

// The subfolder `name` of `base` when it is one.
std::optional<QString> subfolder(const QString& base, const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    const auto sub = files::ProgramFolder::fileIn(base, name);
    return sub && QFileInfo(*sub).isDir() ? sub : std::nullopt;
}

// The titles of the files with the extension in folder/name, or in folder
// itself when that subfolder holds none; nullopt when the folder is missing.
std::optional<QStringList> filelist(const QString& folder, const QString& name, const QString& extension) {
    const auto base = files::ProgramFolder::inside(folder);
    if (!base || !QFileInfo(*base).isDir()) return std::nullopt;
    if (const auto sub = subfolder(*base, name)) {
        const QStringList inSub = titlesin(*sub, extension);
        if (!inSub.isEmpty()) return inSub;
    }
    return titlesin(*base, extension);
}

// The price files of the price-file combo in the order a chosen name is
// looked for: those of 价格文件 itself, then those of its subfolder named
// after the library; a name in both stands once. nullopt when the folder is
// missing.
std::optional<QStringList> pricefilelist(const QString& name) {
    const auto base = files::ProgramFolder::inside(kPriceFolder);
    if (!base || !QFileInfo(*base).isDir()) return std::nullopt;
    QStringList out = titlesin(*base, QStringLiteral(".vxjg"));
    if (const auto sub = subfolder(*base, name))
        for (const QString& title : titlesin(*sub, QStringLiteral(".vxjg")))
            if (!out.contains(title)) out << title;
    return out;
}

// The tables of a quota library that the program looks for.
struct LibraryTables {
    bool cjb = false, deb = false, dsmc = false;
    std::array<bool, 7> featureflags{};
    bool zmglb = false, autotable = false, gjde = false, bcptype = false;
};

LibraryTables findtables(const QStringList& tables) {
    LibraryTables t;
    for (const QString& name : tables) {
        if (name.left(4).compare(QStringLiteral("MSys"), Qt::CaseInsensitive) == 0 ||
            name.left(4).compare(QStringLiteral("USys"), Qt::CaseInsensitive) == 0 ||
            name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive))
            continue;
        const QString u = name.toUpper();
        if (u == QStringLiteral("CJB")) t.cjb = true;
        else if (u == QStringLiteral("DEB")) t.deb = true;
        else if (u == QStringLiteral("GLZYB")) t.featureflags[3] = true;
        else if (u == QStringLiteral("DEZMGCL")) t.featureflags[4] = true;
        else if (u == QStringLiteral("JXZMDYB")) t.featureflags[5] = true;
        else if (u == QStringLiteral("ZCK")) t.featureflags[6] = true;
        else if (u == QStringLiteral("ZMGLB")) t.zmglb = true;
        else if (u == QStringLiteral("AUTO")) t.autotable = true;
        else if (u == QStringLiteral("GJDE")) t.gjde = true;
        else if (u == QStringLiteral("BCPTYPE")) t.bcptype = true;
        else if (u == QStringLiteral("DSMC")) t.dsmc = true;
    }
    return t;
}

// The library's own refusal, with what is wrong with which file in the
// box's details.
void refuse(const QString& detail) {
    ui::prompter()->promptwithdetail(ui::Style::Exclamation, kBadQuotaLibrary, ui::defaultTitle(), detail);
}

// Step 1: the new library checked before anything of the window changes: a
// file that does not open or lacks cjb or deb is refused (told), and the
// window keeps its previous library and facts.
std::unique_ptr<db::Database> checklibrary(const QString& path, LibraryTables& tables) {
    const QString shown = QDir::toNativeSeparators(path);
    auto db = std::make_unique<db::Database>();
    try {
        if (!QFileInfo(path).isFile()) {
            refuse(db::faulttext(db::DbFault::Missing, shown));
            return nullptr;
        }
        // A library the user may not write (a shared, read-only program
        // folder) is read: the sheets and reports only read it.
        db->openWritableOrReadOnly(path);
        tables = findtables(db->tables());
        // A library holds tables only; a view in it answers for a table the
        // program reads: the file was altered by another program.
        if (!db->views().isEmpty()) {
            refuse(db::faulttext(db::DbFault::Damaged, shown));
            return nullptr;
        }
    } catch (const db::DbError& e) {
        refuse(e.message() + QLatin1Char('\n') + e.detail());
        return nullptr;
    }
    if (!tables.cjb || !tables.deb) {
        refuse(db::faulttext(db::DbFault::MissingTable, shown,
                             tables.cjb ? QStringLiteral("DEB") : QStringLiteral("CJB")));
        return nullptr;
    }
    return db;
}

// Step 2: the accepted library replaces the window's previous one, with the
// facts its tables give and the captions they set.
void takelibrary(LibraryState& st, std::unique_ptr<db::Database> db, const LibraryTables& t, const QString& name) {
    st.quotalibdb = std::move(db);
    st.quotalibname = name;
    st.featureflags = t.featureflags;
    st.libhaszmglb = t.zmglb;
    st.libhasauto = t.autotable;
    st.libhasgjde = t.gjde;
    st.libhasbcptype = t.bcptype;
    st.genrowsexist = false;
    // A library without AUTO names the uniform fees by the tool's own caption.
    st.miEazgcfcaption = t.autotable ? QStringLiteral("统一设置地形增加费") : QString();
    if (t.dsmc) {
        st.cmdqd10caption = QStringLiteral("地形系数");
    } else {
        st.cmdqd10caption = QStringLiteral("统一设置");
        st.cmdqd10tooltip = QStringLiteral("统一设置安装工程费");
    }
}

// Step 3: whether the project holds generated rows (yslb 5), for a library
// that generates them.
void findgeneratedrows(LibraryState& st, const OpenDekContext& ctx) {
    if (!st.libhasauto || !ctx.project) return;
    try {
        st.genrowsexist = ctx.project->query(QStringLiteral("select yslb from tjb where yslb=5")).recordCount() > 0;
    } catch (const db::DbError&) {
        st.genrowsexist = true;  // a count that cannot be read counts as rows present
    }
}

// Step 4: the price and fee files that go with the library.
void listlibraryfiles(LibraryState& st) {
    step([&] {
        if (auto l = pricefilelist(st.quotalibname)) st.pricefiles = *l;
    });
    step([&] {
        if (auto l = filelist(kFeeFolder, st.quotalibname, QStringLiteral(".vxjf"))) st.feefiles = *l;
    });
}
// Step 6: the current unit keeps its own earthwork and rock quantities; the
// library's defaults only seed a unit that has none.
void seedunitquantities(LibraryState& st, const OpenDekContext& ctx) {
    if (!ctx.project) return;
    struct Var {
        const char* mc;
        const char* syid;
        const char* bl;
        double* value;
    };
    const Var vars[] = {{"土方量", "0712", "tfl", &st.earthqty}, {"石方量", "0713", "sfl", &st.earthqtyvalue}};
    for (const Var& v : vars) {
        step([&] {
            db::Recordset rs = ctx.project->table(QStringLiteral("xtbl"), QStringLiteral("mc=? and glid=?"),
                                                  {QString::fromUtf8(v.mc), ctx.curunit});
            if (rs.eof()) {
                rs.addNew();
                rs.setField(QStringLiteral("syid"), QString::fromUtf8(v.syid));
                rs.setField(QStringLiteral("bl"), QString::fromUtf8(v.bl));
                rs.setField(QStringLiteral("glid"), ctx.curunit);
                rs.setField(QStringLiteral("mc"), QString::fromUtf8(v.mc));
                rs.setField(QStringLiteral("je"), *v.value);
                rs.update();
            } else {
                *v.value = rs.number(QStringLiteral("je"));
            }
        });
    }
}

// Step 7: the chapter tree: one pass over deSYB in table order, the length
// of NodeId (4 characters a level) giving the level.
void buildchaptertree(LibraryState& st, const OpenDekContext& ctx) {
    st.quotachapters->empty();
    step([&] {
        db::Recordset rs = st.quotalibdb->query(QStringLiteral("select syID,NodeId,BTM,NOTE,id from ") +
                                                st.quotalibdb->quotedTable(QStringLiteral("deSYB")));
        const int maximum = rs.recordCount() + 1;
        int value = 0;
        std::array<QStandardItem*, 6> last{};
        for (; !rs.eof(); rs.moveNext()) {
            if (ctx.progress) ctx.progress(++value, maximum);
            const QString btm = rs.text(QStringLiteral("BTM"));
            const QString nodeId = rs.text(QStringLiteral("NodeId"));
            if (btm.isEmpty() || nodeId.isEmpty()) continue;
            const int len = int(nodeId.size());
            int level = 0;
            if (len <= 4) level = 1;
            else if (len == 8 || len == 12 || len == 16 || len == 20) level = len / 4;
            else if (len > 20) level = 6;
            if (level == 0) continue;
            QStandardItem* parent = nullptr;
            if (level > 1) {
                parent = last[std::size_t(level - 1)];
                if (!parent) continue;
            }
            const QString key = QStringLiteral("i") + rs.text(QStringLiteral("id"));
            QStandardItem* item = st.quotachapters->addNode(parent, key, btm, 2, 3);
            if (item && level <= 5) last[std::size_t(level)] = item;
        }
        if (ctx.progress) ctx.progress(0, maximum);
    });
}

}  // namespace

// Step 5: the version rows of xtb, read by position in table order: three
// main materials, the scrambler key of a V2.0 library, the version and the
// default earthwork and rock quantities. The flags start from "no" so that
// a library without xtb never inherits the facts of the library it
// replaces.
void readversionrows(LibraryState& st) {
    st.libthreemat = st.libv2 = st.libversionflag = st.libisv3 = false;
    st.earthqty = 0;
    st.earthqtyvalue = 0;
    step([&] {
        db::Recordset rs =
            st.quotalibdb->query(QStringLiteral("select * from ") + st.quotalibdb->quotedTable(QStringLiteral("xtb")));
        if (rs.eof()) return;
        rs.moveFirst();
        st.libthreemat = fieldText(rs, 1) == QStringLiteral("三大材");
        if (fieldText(rs, 2) == QStringLiteral("V2.0")) {
            rs.moveNext();
            if (!rs.eof()) {
                common::ScrambleKey key{};
                bool ok = true;
                for (int i = 0; i < 4 && ok; ++i) {
                    double v = -1;
                    ok = num::isNumeric(fieldText(rs, i + 1), &v) && v >= 0 && v <= 255 && v == int(v);
                    if (ok) key[std::size_t(i)] = quint8(v);
                }
                if (ok) {
                    st.libv2 = true;
                    st.scramblekey = key;
                }
            }
        }
        rs.moveLast();
        const QString version = fieldText(rs, 1);
        st.libversionflag = version == QStringLiteral("V1.0") || version == QStringLiteral("V3.0");
        st.libisv3 = version == QStringLiteral("V3.0");
        const QString earth = fieldText(rs, 2);
        if (!earth.isEmpty()) st.earthqty = num::val(earth);
        const QString rock = fieldText(rs, 3);
        if (!rock.isEmpty()) st.earthqtyvalue = num::val(rock);
    });
}

bool opendek(LibraryState& st, const QString& path, const OpenDekContext& ctx, const QString& name) {
    const QString title = common::filetitle(path);
    LibraryTables tables;
    std::unique_ptr<db::Database> db = checklibrary(path, tables);
    if (!db) return false;
    takelibrary(st, std::move(db), tables, name.isEmpty() ? title : name);
    findgeneratedrows(st, ctx);
    st.comdektext = title;
    listlibraryfiles(st);
    readversionrows(st);
    seedunitquantities(st, ctx);
    st.quotalibpath = path;
    buildchaptertree(st, ctx);
    // The bill rule library follows (pricing mode 3 keeps the bill tree it
    // has), then the price library.
    if (ctx.pricingmode != 3) openqdk(st, QString());
    openjgk(st);
    return true;
}

bool opendek(project::ProjectSession& s, const QString& path, const QString& name) {
    OpenDekContext ctx;
    ctx.project = s.projectdb.get();
    ctx.curunit = s.curunit.value_or(0);
    ctx.pricingmode = s.pricingmode;
    return opendek(s.libraries, path, ctx, name);
}

}  // namespace gj::libraries
