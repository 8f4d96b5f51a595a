/*
 * Builds one fixed table of the bid fields and moves values between those fields and the project
 * database. Captions from the table are shortened by bidfieldname, which bidfieldnotnumber uses to
 * name the field at fault. roottotaltext reads its figure from gcgl, while storebidfield writes to
 * gcxx under whatever tag it is given, without checking that the tag belongs to the table.
 */
#include "exchange/bidxml/bid_fields.h"

#include "exchange/bidxml/bid_values.h"
#include "platform/db/database.h"
#include "platform/numbers/numbers.h"
#include "project/settings_tables.h"

namespace gj::exchange {

const std::vector<BidField>& bidfields() {
    // Built on the first call and kept until the program ends, so callers may hold references into
    // it.
    static const std::vector<BidField> fields = [] {
        // The number n only goes into the control's name; the place in the list comes from the
        // order of the entries below, so the two must be kept in step.
        auto text = [](int n, const char* label, const char* tag, const char* initial = "", bool numeric = false) {
            return BidField{QStringLiteral("Text1(%1)").arg(n), QString::fromUtf8(label), QString::fromUtf8(tag),
                            QString::fromUtf8(initial), {}, numeric};
        };
        std::vector<BidField> f = {
            text(0, "标书版本号:", "ConstructVersion", "广东省建设工程造价文件数据交换标准化规定1.0"),
            text(1, "项目编号(必填):", "ysbh"),
            text(2, "项目名称(必填):", "ysmc"),
            text(3, "建设单位业主(必填):", "BuildUnit"),
            text(4, "招标人(必填):", "zbr"),
            text(5, "编制单位招标代理(必填):", "BZDW"),
            text(6, "投标总价(万元)(必填):", "Total", "", true),
            text(7, "工期日历天(必填):", "Duration", "", true),
            text(8, "投标保证金(万元)(必填):", "Deposit", "", true),
            text(9, "质量承诺(必填):", "QualityPromise", "合格"),
            text(10, "项目经理(必填):", "ProjectManager"),
            text(11, "投标人(必填):", "tbr"),
        };
        f.push_back({QStringLiteral("Combo1(0)"), QStringLiteral("地区类别(必填):"), QStringLiteral("dqlb"),
                     QStringLiteral("一类"),
                     {QStringLiteral("一类"), QStringLiteral("二类"), QStringLiteral("三类")}, false});
        f.push_back({QStringLiteral("Combo1(1)"), QStringLiteral("担保类型(必填):"), QStringLiteral("SuretyKind"),
                     QStringLiteral("现金"),
                     {QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("电汇"), QStringLiteral("汇票")},
                     false});
        return f;
    }();
    return fields;
}

QString bidfieldname(const BidField& field) {
    QString name = field.label;
    // The longer ending is tried first and only one is removed: "项目编号(必填):" becomes "项目编号",
    // whereas trying ":" first would leave "(必填)" behind.
    for (const QString& end : {QStringLiteral("(必填):"), QStringLiteral(":")})
        if (name.endsWith(end)) {
            name.chop(end.size());
            break;
        }
    return name;
}

QString bidfieldnotnumber(const BidField& field) {
    return QStringLiteral("[") + bidfieldname(field) + QStringLiteral("]必须填写数字!");
}

std::optional<QString> roottotaltext(db::Database& db) {
    const QVariant zj = db.scalar(QStringLiteral("SELECT zj FROM gcgl WHERE stid = 1"));
    const auto total = storednumber(zj);
    if (!total) return std::nullopt;
    // A stored total of 5000 gives 0.5; should its text come back as ".5", the next line puts the
    // zero in front.
    QString text = num::plainText(*total / 10000);
    if (text.startsWith(QLatin1Char('.'))) text.prepend(QLatin1Char('0'));
    return text;
}

void storebidfield(db::Database& db, const QString& tag, const QString& text) {
    // Only when no row carries the key does control go on to the insert, so storing a field again
    // does not pile up rows.
    if (project::writegcxx(db, tag, text, project::RowWrite::ExistingOnly)) return;
    // An empty section starts at id 1 through the coalesce; one whose highest id is 7 gets 8.
    const qint64 id =
        db.scalar(QStringLiteral("SELECT coalesce(max(id), 0) + 1 FROM gcxx WHERE syid = '0109'")).toLongLong();
    db.execute(QStringLiteral("INSERT INTO gcxx (syid, id, bl, nr) VALUES ('0109', ?, ?, ?)"), {id, tag, text});
}

}  // namespace gj::exchange
