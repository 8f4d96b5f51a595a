#pragma once
// Shared by the fuzz targets. FUZZ_CHECK stops the run when a reader breaks
// its promise on an input, naming the promise; libFuzzer then keeps the
// input as a failing case.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace gj::fuzz {

[[noreturn]] inline void fail(const char* what, const char* file, int line, const QString& detail) {
    std::fprintf(stderr, "\n==fuzz== broken promise at %s:%d: %s\n", file, line, what);
    if (!detail.isEmpty()) std::fprintf(stderr, "==fuzz== %s\n", detail.toUtf8().constData());
    std::abort();
}

inline QByteArray bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QString text(const std::uint8_t* data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// One of `ways` (0 … ways - 1) for an input, by a hash of its bytes: the
// same input always goes the same way, and a database file, whose length
// is a whole number of pages, still goes every way.
inline int way(const std::uint8_t* data, std::size_t size, int ways) {
    return int(qHash(QByteArrayView(data, qsizetype(size))) % std::size_t(ways));
}

}  // namespace gj::fuzz

// The target's entry, and its first call made before the first input is
// timed: what a target builds once (its window, a database, Qt's own lazy
// set-up) is not counted against the first input's second.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
#define FUZZ_WARM_UP(sample)                                                                 \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                                     \
        static const char text[] = sample;                                                    \
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(text), sizeof text - 1); \
        return 0;                                                                             \
    }

#define FUZZ_CHECK(condition, detail)                                                       \
    do {                                                                                    \
        if (!(condition)) ::gj::fuzz::fail(#condition, __FILE__, __LINE__, (detail));       \
    } while (0)

#include <exception>

namespace gj::fuzz {

// A command the user presses catches nothing around it: whatever a reader
// meets must be told inside it. An exception out of it would leave Qt's
// event loop and end the program, so here it breaks the promise.
template <class F>
decltype(auto) told(const char* command, F&& run) {
    try {
        return run();
    } catch (const std::exception& e) {
        fail("the reader tells its failure instead of throwing it", __FILE__, __LINE__,
             QString::fromUtf8(command) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace gj::fuzz

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <dirent.h>

namespace gj::fuzz {

// The folders the inputs' copies stand in, under TMPDIR (the run's scratch
// folder): made once and handed out again, so each input's file has the
// path the one before had. What the program keeps by a file's path for the
// rest of a session (the name a working copy's failures show, say) is then
// kept once, not once an input: libFuzzer takes an input that ends with
// more allocations than frees for a leak suspect, runs it again and
// searches the whole heap, which costs more than the input. It also saves
// making and removing a folder an input.
class ScratchFolders {
public:
    static QString take() {
        ScratchFolders& pool = instance();
        if (!pool.m_free.isEmpty()) return pool.m_free.takeLast();
        const QString folder = pool.m_root.filePath(QString::number(pool.m_made++));
        if (!QDir().mkpath(folder)) fail("a temporary folder", __FILE__, __LINE__, folder);
        return folder;
    }
    // Takes a folder back empty: the copy goes, and whatever a reader left
    // beside it (a copy's check fails on that, but a target need not
    // check), so the next input finds the folder as the first one did.
    static void give(const QString& folder, const QString& copy) {
        QFile::remove(copy);
        QDir dir(folder);
        if (!dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            dir.removeRecursively();
            if (!QDir().mkpath(folder)) fail("a temporary folder", __FILE__, __LINE__, folder);
        }
        instance().m_free.append(folder);
    }

private:
    ScratchFolders() {
        if (!m_root.isValid()) fail("a temporary folder", __FILE__, __LINE__, m_root.errorString());
    }
    static ScratchFolders& instance() {
        static ScratchFolders pool;
        return pool;
    }
    QTemporaryDir m_root;
    QStringList m_free;
    int m_made = 0;
};

// The input as a file named `name` in a scratch folder of its own while it
// lives: what a reader opens. check() holds the reader to the folder:
// afterwards it holds the copy alone, unchanged unless the reader was asked
// to change it. Made of the fuzz input itself (data, size), it keeps no
// copy of the bytes, and check() reads the file back in pieces: an input
// of a few hundred KB otherwise costs two allocations of its size, whose
// release under the sanitizer (quarantine, pages given back) costs more
// than reading the file.
class ScratchCopy {
public:
    ScratchCopy(const QByteArray& bytes, const QString& name) : m_bytes(bytes), m_dir(ScratchFolders::take()) {
        write(name);
    }
    // `data` outlives the copy (the input of the run).
    ScratchCopy(const std::uint8_t* data, std::size_t size, const QString& name)
        : m_bytes(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size))),
          m_dir(ScratchFolders::take()) {
        write(name);
    }
    ~ScratchCopy() { ScratchFolders::give(m_dir, m_path); }
    ScratchCopy(const ScratchCopy&) = delete;
    ScratchCopy& operator=(const ScratchCopy&) = delete;
    const QString& path() const { return m_path; }
    const QString& folder() const { return m_dir; }

    void check(bool mayChange = false) const {
        if (!holdscopyalone()) {
            const QStringList left =
                QDir(m_dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            fail("the reader leaves its folder holding the copy alone", __FILE__, __LINE__, left.join(u", "));
        }
        if (mayChange) return;
        if (!unchanged()) fail("the reader leaves the copy unchanged", __FILE__, __LINE__, m_path);
    }

private:
    void write(const QString& name) {
        m_path = QDir(m_dir).filePath(name);
        QFile f(m_path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(m_bytes) != m_bytes.size())
            fail("a temporary copy", __FILE__, __LINE__, m_path);
    }
    // Whether the folder holds one entry, the copy.
    bool holdscopyalone() const {
        DIR* dir = ::opendir(QFile::encodeName(m_dir).constData());
        if (!dir) return false;
        const QByteArray name = QFile::encodeName(QFileInfo(m_path).fileName());
        int others = 0;
        bool copy = false;
        while (const dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            if (name == e->d_name)
                copy = true;
            else
                ++others;
        }
        ::closedir(dir);
        return copy && others == 0;
    }
    // Whether the file holds the bytes it was made of, read in pieces.
    bool unchanged() const {
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || f.size() != m_bytes.size()) return false;
        char piece[16384];
        for (qsizetype at = 0; at < m_bytes.size();) {
            const qint64 n = f.read(piece, qMin<qint64>(sizeof piece, m_bytes.size() - at));
            if (n <= 0 || std::memcmp(piece, m_bytes.constData() + at, size_t(n)) != 0) return false;
            at += n;
        }
        char more;
        return f.read(&more, 1) == 0;
    }

    QByteArray m_bytes;
    QString m_dir;
    QString m_path;
};

}  // namespace gj::fuzz

#include "platform/ui/messages.h"

namespace gj::fuzz {

// Answers every box without a window: information is taken note of, a
// Yes/No question gets `answer`, a Yes/No/Cancel question `threeway`. It
// keeps no text: what outlives an input counts as that input's allocation,
// and libFuzzer runs an input that allocates more than it frees a second
// time and then searches the whole heap for leaks, which costs more than
// the input itself.
class QuietPrompter : public ui::Prompter {
public:
    QuietPrompter(ui::Answer answer = ui::Answer::Yes, ui::Answer threeway = ui::Answer::Cancel)
        : m_answer(answer), m_threeway(threeway) {}
    ui::Answer prompt(ui::Style style, const QString&, const QString&) override {
        if (style == ui::Style::Information || style == ui::Style::Exclamation) return ui::Answer::Ok;
        return style == ui::Style::YesNoCancel ? m_threeway : m_answer;
    }

private:
    ui::Answer m_answer;
    ui::Answer m_threeway;
};

}  // namespace gj::fuzz

#include <QApplication>

namespace gj::fuzz {

// The application object the program's engines expect (fonts, models),
// headless; made once, before the first input.
inline void application() {
    static int argc = 1;
    static char name[] = "gujia-fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

}  // namespace gj::fuzz
