#pragma once
// A project made for the bid-evaluation files: an empty project database
// whose rows each test puts in itself, and the files read back into an
// element tree.
#include <QFile>
#include <QXmlStreamReader>
#include <memory>

#include "exchange/bidxml/bid_document.h"
#include "exchange/bidxml/bid_values.h"
#include "exchange/bidxml/price_analysis.h"
#include "exchange/bidxml/xml_tree.h"
#include "platform/db/database.h"
#include "project/project_session.h"
#include "support/project_db.h"
#include "support/test_support.h"

namespace gj::test {

// Reads a file of elements with attributes back into a tree; an empty
// element named "parse error: …" when it is no well-formed XML.
inline exchange::XmlElement readxml(const QByteArray& bytes) {
    QXmlStreamReader r(bytes);
    exchange::XmlElement top;
    std::vector<exchange::XmlElement*> open{&top};
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            exchange::XmlElement& e = open.back()->append(r.name().toString());
            for (const QXmlStreamAttribute& a : r.attributes()) e.set(a.name().toString(), a.value().toString());
            open.push_back(&e);
        } else if (r.isEndElement()) {
            open.pop_back();
        } else if (r.isCharacters() && !r.isWhitespace()) {
            return exchange::XmlElement(QStringLiteral("parse error: text in an element"));
        }
    }
    if (r.hasError()) return exchange::XmlElement(QStringLiteral("parse error: ") + r.errorString());
    if (top.children.size() != 1) return exchange::XmlElement(QStringLiteral("parse error: no single root"));
    return top.children.front();
}

inline QByteArray readbytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The children of an element with a name, in order.
inline std::vector<const exchange::XmlElement*> childrennamed(const exchange::XmlElement& e, const QString& name) {
    std::vector<const exchange::XmlElement*> out;
    for (const exchange::XmlElement& c : e.children)
        if (c.name == name) out.push_back(&c);
    return out;
}

// The names of the children, joined by blanks.
inline QString childnames(const exchange::XmlElement& e) {
    QStringList names;
    for (const exchange::XmlElement& c : e.children) names << c.name;
    return names.join(QLatin1Char(' '));
}

// The attribute names in order, joined by blanks.
inline QString attributenames(const exchange::XmlElement& e) {
    QStringList names;
    for (const auto& a : e.attributes) names << a.first;
    return names.join(QLatin1Char(' '));
}

class BidFixture : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;

    void SetUp() override {
        s = std::make_unique<project::ProjectSession>(0);
        newprojectdb(*s);
    }
    db::Database& d() { return *s->projectdb; }

    void node(qint64 stid, const QString& syid, const QString& mc, double zj, const QString& lb = {}) {
        d().execute(QStringLiteral("INSERT INTO gcgl (stid, syid, mc, lb, zj, jzf, qsf, gf, sl) "
                                   "VALUES (?, ?, ?, ?, ?, 0, 0, 0, 0)"),
                    {stid, syid, mc, lb.isEmpty() ? QVariant() : QVariant(lb), zj});
    }
    // The usual tree: project 1, single project 2, unit 3.
    void onetree() {
        node(1, QStringLiteral("001"), QStringLiteral("工程"), 100);
        node(2, QStringLiteral("001001"), QStringLiteral("单项"), 100);
        node(3, QStringLiteral("001001001"), QStringLiteral("单位"), 100, QStringLiteral("工程量清单计价"));
    }
    // A sheet row of unit `glid`.
    void row(qint64 id, int bg, int syid, const QString& lb, const QString& deh = {}, double gcl = 1,
             qint64 glid = 3, qint64 dwxs = 0, qint64 id1 = 0) {
        d().execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lb, deh, mc, gcl, dwxs, id1, dj, hj, delb) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?)"),
                    {id, glid, bg, syid, lb, deh, lb + QString::number(id), gcl, dwxs, id1,
                     lb == QStringLiteral("清单") ? 2 : lb == QStringLiteral("子目") ? 3 : 0});
    }
    void resource(const QString& code, double scdj, int cjlb = 2, const QString& zcf = {}) {
        d().execute(QStringLiteral("INSERT INTO cjb (cjid, mc, dw, scdj, cjlb, zcf, xs) VALUES (?, ?, 'kg', ?, ?, ?, 1)"),
                    {code, QStringLiteral("材料") + code, scdj, cjlb, zcf.isEmpty() ? QVariant() : QVariant(zcf)});
    }
    void uses(qint64 id, const QString& code, double shl, double xs = 1) {
        d().execute(QStringLiteral("INSERT INTO hlb (id, cjid, shl, xs) VALUES (?, ?, ?, ?)"), {id, code, shl, xs});
    }

    exchange::XmlElement main() {
        const exchange::BidResources res(d());
        return readxml(exchange::writexml(exchange::biddocument(d(), res, exchange::readbidtree(d()))));
    }
    exchange::XmlElement analysis(bool items) {
        const exchange::BidResources res(d());
        const exchange::BidTree tree = exchange::readbidtree(d());
        const exchange::AnalysisSettings settings{s->regionclass, s->totalfmt};
        return readxml(exchange::writexml(items ? exchange::itemanalysis(d(), res, tree, settings)
                                                : exchange::normanalysis(d(), res, tree, settings)));
    }
    // The element of unit 3 in the main file.
    static const exchange::XmlElement& unit3(const exchange::XmlElement& root) {
        return root.children.back().children.front().children.front();
    }
};

}  // namespace gj::test
