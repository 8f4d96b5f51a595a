/*
 * Prepares the application's language, icon theme, window icon and dialog fitting;
 * installdesktoplook runs every step on a QApplication that must already exist.
 */
#include "app/forms/desktop_look.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

#include "platform/ui/desktop_pictures.h"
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
        // The locale form of load also tries shorter names, so qtbase_zh_CN can fall back to
        // qtbase_zh.
        if (t->load(language, QString::fromLatin1(catalogue), QStringLiteral("_"), folder)) {
            app.installTranslator(t);
            any = true;
        } else {
            // Parented to the application, a catalogue that failed to load would otherwise stay
            // until exit.
            delete t;
        }
    }
    return any;
}

QIcon programicon() {
    static const QIcon icon(QStringLiteral(":/gujia/gujia.svg"));
    return icon;
}

void installdesktoplook(QApplication& app) {
    installqttranslations(app);
    ui::installicontheme();
    // The pixmap is null when the picture cannot be rendered; the window icon is then left as it
    // was.
    if (!programicon().pixmap(32, 32).isNull()) QApplication::setWindowIcon(programicon());
    ui::installwindowfitting(app);
}

}  // namespace gj::app
