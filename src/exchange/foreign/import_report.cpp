/*
 * Collects what an import did while it runs and turns it into one text at the end. Counts, notes
 * and omissions are kept in separate lists in order of arrival, so the importer may report them in
 * any sequence.
 */
#include "exchange/foreign/import_report.h"

namespace gj::exchange {

void ImportReport::count(const QString& kind, int n) {
    // A list searched from the start, not a map, since a map would lose the order in which kinds
    // first came.
    for (auto& c : m_counts)
        if (c.first == kind) {
            c.second += n;
            return;
        }
    m_counts.append({kind, n});
}

int ImportReport::counted(const QString& kind) const {
    for (const auto& c : m_counts)
        if (c.first == kind) return c.second;
    return 0;
}

void ImportReport::skip(const QString& where, const QString& why) {
    m_skipped << (where.isEmpty() ? why : where + QStringLiteral("：") + why);
}

void ImportReport::note(const QString& text) { m_notes << text; }

QString ImportReport::text(const QString& heading) const {
    QStringList lines;
    lines << heading;
    QStringList parts;
    // A kind counted with 0 keeps its place in the list but is not shown. If no kind is above 0,
    // the text says that nothing was imported.
    for (const auto& c : m_counts)
        if (c.second > 0) parts << QStringLiteral("%1 %2").arg(c.first).arg(c.second);
    lines << (parts.isEmpty() ? QStringLiteral("没有导入任何行。") : QStringLiteral("导入：") + parts.join(QStringLiteral("，")) + QStringLiteral("。"));
    if (!m_notes.isEmpty()) {
        lines << QStringLiteral("说明：");
        for (const QString& n : m_notes) lines << QStringLiteral("  ") + n;
    }
    if (!m_skipped.isEmpty()) {
        lines << QStringLiteral("未导入（%1处）：").arg(m_skipped.size());
        for (const QString& s : m_skipped) lines << QStringLiteral("  ") + s;
    }
    return lines.join(QLatin1Char('\n'));
}

// The index counts from 0, so index 0 is shown as row 1.
QString rowplace(const QString& table, int index) { return QStringLiteral("%1 第%2行").arg(table).arg(index + 1); }

}  // namespace gj::exchange
