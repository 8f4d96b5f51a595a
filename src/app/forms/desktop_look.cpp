#include "app/forms/desktop_look.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

#include "platform/ui/window_fit.h"

namespace gj::app {

QString programlanguage() { return QStringLiteral("zh_CN"); }

bool installqttranslations(QApplication& app) {
    const QLocale language(programlanguage());
    QLocale::setDefault(language);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool any = false;
    for (const char* catalogue : {"qtbase", "qt"}) {
        auto* t = new QTranslator(&app);
        if (t->load(language, QString::fromLatin1(catalogue), QStringLiteral("_"), folder)) {
            app.installTranslator(t);
            any = true;
        } else {
            delete t;
        }
    }
    return any;
}

void installicontheme() {
    QStringList paths = QIcon::themeSearchPaths();
    QStringList folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                    QStandardPaths::LocateDirectory);
    folders << QStringLiteral("/usr/share/icons");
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

QIcon programicon() {
    static const QIcon icon(QStringLiteral(":/gujia/gujia.svg"));
    return icon;
}

void installdesktoplook(QApplication& app) {
    installqttranslations(app);
    installicontheme();
    if (!programicon().pixmap(32, 32).isNull()) QApplication::setWindowIcon(programicon());
    ui::installwindowfitting(app);
}

}  // namespace gj::app
