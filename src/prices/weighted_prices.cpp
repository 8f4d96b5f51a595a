/*
 * Turns a formula over numbered price files into one new price file. weightinglist fixes the
 * numbering, addformulaterm builds the formula by it and formulaterms takes the formula apart
 * again, so the same list has to serve from the click to weightpricefiles. That function checks
 * the terms, reads the files, averages in memory and writes last, so an error in a term or a
 * source file ends it before derivepricefile is called.
 */
#include "prices/weighted_prices.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <map>
#include <memory>
#include <optional>

#include "libraries/quota_library.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/numbers/numbers.h"
#include "prices/price_file.h"

namespace gj::prices {

namespace {

// The prices of one file in the order of its rows: the first row of a code
// holds its price (none when that row has no price).
struct FilePrices {
    QList<QString> codes;                       // first spelling of each code, in order
    QHash<QString, std::optional<double>> price;  // by upper-cased code
};

// Makes " a01" and "A01" one material; lookups in FilePrices::price must go through it.
QString key(const QString& code) { return code.trimmed().toUpper(); }

FilePrices readprices(PriceFile& file) {
    FilePrices out;
    for (db::Recordset rs = file.db().query(QStringLiteral("SELECT cjid, scdj FROM jgk ORDER BY rowid")); !rs.eof();
         rs.moveNext()) {
        const QString code = rs.text(QStringLiteral("cjid"));
        const QString k = key(code);
        // The first row of a code wins even without a price: a later row that has one is passed
        // over. Rows with a blank code are dropped.
        if (k.isEmpty() || out.price.contains(k)) continue;
        out.codes.append(code);
        out.price.insert(k, rs.numberOrNull(QStringLiteral("scdj")));
    }
    return out;
}

}  // namespace

WeightMode weightmode(const QString& caption) {
    return caption == kMergedCaption ? WeightMode::Merged : WeightMode::Weighted;
}

QString modeword(WeightMode mode) {
    return mode == WeightMode::Merged ? QStringLiteral("合并指导价") : QStringLiteral("加权指导价");
}

WeightingList weightinglist(const QString& programfolder, const QString& quotalibname) {
    WeightingList list;
    const QString prices = QDir(programfolder).filePath(libraries::kPriceFolder);
    const auto sub = files::ProgramFolder::fileIn(prices, quotalibname);
    if (sub && QFileInfo(*sub).isDir())
        list.folder = *sub;
    else if (QFileInfo(prices).isDir())
        list.folder = prices;
    else
        return list;
    // Sorting by name fixes which file each jgk number means, so a file added to the folder can
    // shift the numbers of those after it.
    const QStringList entries =
        QDir(list.folder).entryList({QStringLiteral("*") + kPriceFileExtension}, QDir::Files, QDir::Name);
    for (const QString& name : entries) {
        // The names modeword produces hold 加权 or 合并, so files made here are not offered as sources
        // again.
        if (!name.contains(QStringLiteral("价")) || name.contains(QStringLiteral("加权")) ||
            name.contains(QStringLiteral("合并")))
            continue;
        list.names.append(name.chopped(kPriceFileExtension.size()));
    }
    return list;
}

QString addformulaterm(const QString& formula, int n) {
    const QString term = QStringLiteral("jgk") + QString::number(n);
    if (formula.contains(term)) return formula;
    if (formula.isEmpty()) return term;
    if (formula.endsWith(QLatin1Char('+'))) return formula + term;
    return formula + QLatin1Char('+') + term;
}

QList<FormulaTerm> formulaterms(const QString& formula) {
    QList<FormulaTerm> terms;
    for (const QString& part : formula.split(QLatin1Char('+'))) {
        // In "jgk1*1.2" the first k is at index 2, what follows is "1*1.2", and the star splits
        // that into entry 1 and weight 1.2.
        const int k = part.indexOf(QLatin1Char('k'), 0, Qt::CaseInsensitive);
        if (k < 0) continue;
        FormulaTerm t;
        t.text = part.trimmed();
        // The number runs from after the "k" to the "*" of the weight.
        const QString after = part.mid(k + 1);
        const int star = after.indexOf(QLatin1Char('*'));
        bool ok = false;
        const int n = (star >= 0 ? after.left(star) : after).trimmed().toInt(&ok);
        // 0 marks a term such as "jgkx", which is kept so that weightpricefiles can name it in its
        // error instead of ignoring it.
        t.entry = ok && n > 0 ? n : 0;
        if (star >= 0)
            if (const auto w = num::numberOf(after.mid(star + 1).trimmed())) t.weight = *w;
        terms.append(t);
    }
    return terms;
}

WeightingResult weightpricefiles(const WeightingList& list, const QString& formula, WeightMode mode) {
    WeightingResult result;
    const QList<FormulaTerm> terms = formulaterms(formula);
    if (terms.isEmpty()) return result;
    for (const FormulaTerm& t : terms)
        if (t.entry < 1 || t.entry > list.names.size()) {
            result.error = QStringLiteral("公式中的[%1]没有对应的价格文件！").arg(t.text);
            return result;
        }

    // Each file named is read once.
    std::map<int, std::unique_ptr<PriceFile>> files;
    std::map<int, FilePrices> prices;
    for (const FormulaTerm& t : terms) {
        if (files.count(t.entry)) continue;
        const QString path = QDir(list.folder).filePath(list.names[t.entry - 1] + kPriceFileExtension);
        QString error;
        auto file = PriceFile::open(path, &error, true);
        if (!file) {
            result.error = error;
            return result;
        }
        try {
            prices[t.entry] = readprices(*file);
        } catch (const db::DbError& e) {
            result.error = e.message();
            return result;
        }
        // Kept open because the first term's file is needed again as the source for
        // derivepricefile.
        files[t.entry] = std::move(file);
    }

    // The codes of the result: the first file's, in merged mode also the
    // codes that only later files have, each in its file's order.
    QList<QString> codes = prices[terms.first().entry].codes;
    if (mode == WeightMode::Merged) {
        QSet<QString> have;
        for (const QString& c : codes) have.insert(key(c));
        for (const FormulaTerm& t : terms)
            for (const QString& c : prices[t.entry].codes)
                if (!have.contains(key(c))) {
                    // The set grows along with the list, so a material found in two later files is
                    // added once.
                    have.insert(key(c));
                    codes.append(c);
                }
    }
    QList<std::pair<QString, std::optional<double>>> rows;
    for (const QString& code : codes) {
        // For "jgk1*1.2+jgk2", prices 10 and 14 give (12 + 14) / 2 = 13; without a price in the
        // second file the result is 12 / 1 = 12. A code absent from a file and one with a null
        // price count the same, and a code that no term prices gets a null price, which also
        // avoids dividing by 0.
        double sum = 0;
        int given = 0;
        for (const FormulaTerm& t : terms) {
            const auto p = prices[t.entry].price.value(key(code));
            if (!p) continue;
            sum += t.weight * *p;
            ++given;
        }
        rows.append({code, given > 0 ? std::optional<double>(sum / given) : std::nullopt});
    }

    // Depends on the first term and the mode alone, so two formulas that begin with the same file
    // share one target in a given mode.
    result.name = list.names[terms.first().entry - 1] + modeword(mode);
    result.path = QDir(list.folder).filePath(result.name + kPriceFileExtension);
    result.error = derivepricefile(*files[terms.first().entry], result.path, [&](db::Database& db) {
        db.execute(QStringLiteral("DELETE FROM jgk"));
        for (const auto& [code, price] : rows)
            db.execute(QStringLiteral("INSERT INTO jgk (cjid, scdj) VALUES (?, ?)"),
                       {code, price ? QVariant(*price) : QVariant()});
        return QString();
    });
    result.made = result.error.isEmpty();
    return result;
}

}  // namespace gj::prices
