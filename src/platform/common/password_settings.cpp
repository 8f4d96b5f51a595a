/*
 * Looks up one value in the settings file by scanning it from the top on each call; nothing is
 * cached, so an edited file counts from the next lookup.
 */
#include "platform/common/password_settings.h"

#include <QFile>

#include "platform/common/item_file.h"

namespace gj::common {

QString passwordsettingpath(const QString& programFolder) {
    return programFolder + QStringLiteral("/设置/passwords.ini");
}

QString passwordsetting(const QString& programFolder, const QString& section, const QString& key) {
    QFile file(passwordsettingpath(programFolder));
    if (key.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
    const QStringList lines = decodetextfile(file.readAll()).split(QLatin1Char('\n'));
    QString current;
    for (QString line : lines) {
        // Also removes the \r that splitting at \n leaves on Windows line ends.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        if (current.compare(section, Qt::CaseInsensitive) != 0) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" and lines with nothing before it.
        if (eq <= 0) continue;
        // Only the first "=" separates, so k=a=b gives a=b. The first matching line wins.
        if (line.left(eq).trimmed() == key) return line.mid(eq + 1).trimmed();
    }
    return {};
}

}  // namespace gj::common
