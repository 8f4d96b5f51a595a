#pragma once
// A running helper program (tests/helpers/project_process.cpp) for the
// tests that kill real processes while they work, and the lines it printed,
// each with the time it was read.
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace gj::test {

class Child {
public:
    explicit Child(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QStringLiteral(GUJIA_PROJECT_PROCESS));
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        m_clock.start();
        EXPECT_TRUE(m_process.waitForStarted(10000)) << args.join(' ').toStdString();
    }
    ~Child() {
        if (m_process.state() != QProcess::NotRunning) kill();
    }
    // Reads what arrived, waiting at most `ms`.
    void pump(int ms = 1) {
        if (m_process.state() != QProcess::NotRunning) m_process.waitForReadyRead(ms);
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            m_lines << line;
            m_times << m_clock.elapsed();
        }
    }
    // Waits for a line; its time since the start, or -1.
    qint64 waitfor(const QString& line, int timeout = 30000) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            if (const qsizetype i = m_lines.indexOf(line); i >= 0) return m_times[i];
            if (t.elapsed() > timeout) return -1;
            if (m_process.state() == QProcess::NotRunning) {
                pump(0);
                if (!m_lines.contains(line)) return -1;
                continue;
            }
            pump(1);
        }
    }
    qint64 now() const { return m_clock.elapsed(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // SIGKILL: no handler, no clean-up, as a crash or a power cut of the
    // process.
    void kill() {
        m_process.kill();
        m_process.waitForFinished(10000);
        pump(0);
    }
    int finish(int timeout = 60000) {
        QElapsedTimer t;
        t.start();
        while (running() && t.elapsed() < timeout) pump(5);
        pump(0);
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    const QStringList& lines() const { return m_lines; }
    QString output() const { return m_lines.join(QStringLiteral(" | ")) + QString::fromUtf8(m_stderr()); }

private:
    QByteArray m_stderr() const { return const_cast<QProcess&>(m_process).readAllStandardError(); }
    QProcess m_process;
    QElapsedTimer m_clock;
    QStringList m_lines;
    QList<qint64> m_times;
};

}  // namespace gj::test
