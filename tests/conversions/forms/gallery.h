#pragma once
// With GUJIA_GALLERY=DIR a dialog under test is also saved as DIR/name.png.
#include <QApplication>
#include <QWidget>

namespace gj::test {

inline void picture(QWidget* w, const QString& name) {
    const QString folder = qEnvironmentVariable("GUJIA_GALLERY");
    if (folder.isEmpty()) return;
    w->show();
    QApplication::processEvents();
    w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    w->hide();
}

}  // namespace gj::test
