#pragma once
// A program state pointed at a local server, a downloader of its own, and a
// notice window that records what it was asked to show.
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QWidget>

#include "app/app_state.h"
#include "app/desktop_shell.h"
#include "app/online_service.h"
#include "platform/db/database.h"
#include "prices/price_file.h"
#include "support/http_responder.h"
#include "support/test_support.h"

namespace gj::test {

class RecordingBoard : public app::NoticeBoard {
public:
    struct Notice {
        QString title1, title2, text;
        bool modal = false;
    };
    void shownotice(const QString& t1, const QString& t2, const QString& text, bool modal) override {
        notices.append({t1, t2, text, modal});
    }
    void startupgrade(const QUrl& package) override { upgrades << package; }
    QList<Notice> notices;
    QList<QUrl> upgrades;
};

class RecordingOpener : public app::Shell {
public:
    bool opendocument(const QString& path) override {
        opened << "document " + path;
        return true;
    }
    bool openurl(const QUrl& url) override {
        opened << url.toString(QUrl::FullyEncoded);
        return true;
    }
    bool openfolder(const QString& path) override {
        opened << "folder " + path;
        return true;
    }
    QStringList opened;
};

// A fixture file of tests/fixtures/online with {base} replaced by the
// server's address.
inline QByteArray onlineFixture(const QString& name, const QString& base = {}) {
    QFile f(fixture("online/" + name));
    if (!f.open(QIODevice::ReadOnly)) return "<missing fixture>";
    QByteArray bytes = f.readAll();
    bytes.replace("{base}", base.toUtf8());
    return bytes;
}

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The bytes of files that open as their kind (a download of such a kind
// must): a price file made from the demo library, an enquiry (guide-price)
// database, the start of a RAR package.
inline QByteArray pricefilebytes() {
    const QString path = tempDir() + "/made.vxjg";
    const QString error = prices::createpricefile(path, dataBuild() + "/定额文件/演示建筑装饰定额.dde", {});
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return readBytes(path);
}
inline QByteArray enquirybytes() {
    const QString path = tempDir() + "/made.zdj";
    {
        db::Database d;
        d.open(path, db::OpenMode::Create);
        d.executeScript("CREATE TABLE cjsyb (mc Text(100), tn Long Integer); CREATE TABLE Factory (name Text(100));"
                        "INSERT INTO cjsyb VALUES ('钢材', 1);");
    }
    return readBytes(path);
}
inline QByteArray rarbytes() { return QByteArray("Rar!\x1a\x07\x00", 7) + QByteArray(64, '\x01'); }

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Saves a picture of the widget as GUJIA_SHOTS/<name>.png when that
// environment variable names a folder (for looking at the windows).
inline void saveShot(QWidget* w, const QString& name) {
    const QString folder = qEnvironmentVariable("GUJIA_SHOTS");
    if (folder.isEmpty() || !w) return;
    QDir().mkpath(folder);
    w->grab().save(folder + "/" + name + ".png");
}

class OnlineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        app::resetappstate();
        home = programFolder();
    }
    void TearDown() override { app::resetappstate(); }

    app::AppState& state() { return app::appstate(); }
    app::OnlineContext context() { return {state(), home, downloader, &opener, &board}; }
    QString inHome(const QString& relative) const { return home + "/" + relative; }

    HttpResponder server;
    app::Downloader downloader;
    RecordingBoard board;
    RecordingOpener opener;
    QString home;
};

}  // namespace gj::test
