#include "reports/builders/builder_helpers.h"

namespace gj::reports {

NumberPrefix splitnumberprefix(const QString& text, const QStringList& separators) {
    for (const QString& sep : separators) {
        if (sep.isEmpty()) continue;
        const qsizetype at = text.indexOf(sep);
        if (at < 0) continue;
        return {text.left(at), text.mid(at + sep.size())};
    }
    return {QString(), text};
}

bool kindlisted(const QString& kind, const QString& kinds) { return kind.isEmpty() || kinds.contains(kind); }

}  // namespace gj::reports
