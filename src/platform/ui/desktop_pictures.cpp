/*
 * Points Qt's icon lookup at the system's icon folders, then serves tool icons by theme name from
 * a cache that lasts as long as the process, and picks a font family for Chinese text from those
 * installed. The icon setup has to run before the first icon is asked for, because a failed lookup
 * is cached as well and is not tried again.
 */
#include "platform/ui/desktop_pictures.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QStandardPaths>

namespace gj::ui {

void installicontheme() {
    QStringList paths = QIcon::themeSearchPaths();
    QStringList folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                    QStandardPaths::LocateDirectory);
    folders << QStringLiteral("/usr/share/icons");
    // The paths Qt already had stay in front, and a folder is added once even when the standard
    // locations also name it.
    for (const QString& f : folders)
        if (!paths.contains(f) && QDir(f).exists()) paths << f;
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("breeze"));
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

QIcon toolicon(const QString& themename) {
    static QHash<QString, QIcon> cache;
    if (themename.isEmpty()) return {};
    if (const auto it = cache.constFind(themename); it != cache.constEnd()) return *it;
    QIcon icon = QIcon::fromTheme(themename);
    // A name the theme lacks, or a picture no engine can draw, is no picture.
    if (icon.isNull() || icon.pixmap(16, 16).isNull()) icon = QIcon();
    cache.insert(themename, icon);
    return icon;
}

QString cjkfamily() {
    const QStringList families = QFontDatabase::families();
    for (const char* name : {"宋体", "SimSun", "NSimSun"})
        if (families.contains(QString::fromUtf8(name))) return QString::fromUtf8(name);
    for (const char* name : {"Noto Sans CJK SC", "Noto Serif CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei",
                             "WenQuanYi Zen Hei", "AR PL UMing CN", "Droid Sans Fallback"})
        if (families.contains(QString::fromLatin1(name))) return QString::fromLatin1(name);
    // With none of the named fonts installed, the first family Qt lists for Simplified Chinese
    // serves.
    const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    return chinese.isEmpty() ? QGuiApplication::font().family() : chinese.first();
}

}  // namespace gj::ui
