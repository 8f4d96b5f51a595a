/*
 * Shows notices in a small frameless window that slides in at the lower right of the main window
 * and closes by itself, and uses the same window for the progress of an upgrade download.
 * NoticeWindows finds or makes the one window and passes it the text or the package address. Three
 * timers drive it: one moves it, one refreshes the download figures, one counts towards the
 * closing. A running download holds off the closing by time or by click. When the download
 * finishes, the window closes before the result is reported.
 */
#include "app/forms/frmxtxx.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

#include "app/app_state.h"
#include "app/upgrade_download.h"
#include "platform/common/clock.h"
#include "platform/ui/window_fit.h"

namespace gj::app {
namespace {

// The window's size and the places of its controls, in pixels (15 twips a
// pixel).
constexpr int kWidth = 320;
constexpr int kHeight = 262;
const QRect kText2(6, 46, 308, 208);
const QRect kText2Upgrading(6, 46, 308, 145);  // 2175 twips: room for the progress
// 200 / 15 is 13.3, cut to 13 pixels; the gap below is 100 / 15, or 6.7, rounded to 7.
constexpr int kSlideStep = 13;                 // 200 twips each 10 ms
constexpr int kRightGap = 7;                   // 100 twips
// Counted by the 500 ms timer: 60 ticks are about 30 seconds.
constexpr int kCloseTicks = 60;

// The families are tried in order, so a system without the first ones still gets a font that has
// Chinese characters.
QFont songti() {
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(9);
    return font;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, const QRect& place) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(songti());
    l->setGeometry(place);
    return l;
}

// Notices are written with Windows line ends, some with a carriage return
// alone: each is one line break on screen.
QString screentext(QString text) {
    // The pair must be replaced first: otherwise "a\r\nb" would become two line breaks instead of
    // one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

QPointer<Frmxtxx> Frmxtxx::s_current;

Frmxtxx::Frmxtxx(QWidget* main, common::Clock& clock)
    : QWidget(main, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_main(main) {
    setObjectName(QStringLiteral("Frmxtxx"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A notice may appear while the user types elsewhere, so showing it must not take the
    // keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kWidth, kHeight);
    // It slides in at the lower right of the main window, never centred.
    ui::placesitself(this);
    s_current = this;

    for (int i = 0; i < 2; ++i) {
        m_titles[i] = label(this, QStringLiteral("Label2(%1)").arg(i), {}, QRect(10, 4 + 20 * i, 300, 18));
        QFont bold = m_titles[i]->font();
        bold.setBold(true);
        m_titles[i]->setFont(bold);
        m_titles[i]->setStyleSheet(QStringLiteral("color: red;"));
    }

    m_text2 = new QTextEdit(this);
    m_text2->setObjectName(QStringLiteral("Text2"));
    m_text2->setReadOnly(true);
    m_text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text2->setToolTip(QStringLiteral("点击关闭本窗口"));
    m_text2->setGeometry(kText2);
    // Presses on a text edit arrive at its viewport, so the filter sits there and not on the edit
    // itself.
    m_text2->viewport()->installEventFilter(this);

    m_psb = new QProgressBar(this);
    m_psb->setObjectName(QStringLiteral("psb"));
    m_psb->setGeometry(6, 195, 244, 14);
    m_psb->setTextVisible(false);
    // The bar counts thousandths, because its values are int and byte counts can be larger.
    m_psb->setRange(0, 1000);
    m_text1 = label(this, QStringLiteral("Text1"), {}, QRect(256, 193, 58, 18));
    QFont bold = m_text1->font();
    bold.setBold(true);
    m_text1->setFont(bold);
    m_text1->setStyleSheet(QStringLiteral("color: red;"));
    m_size = label(this, QStringLiteral("Label1(0)"), QStringLiteral("文件大小:"), QRect(6, 214, 150, 16));
    m_speed = label(this, QStringLiteral("Label1(1)"), QStringLiteral("下载速度:"), QRect(160, 214, 154, 16));
    m_elapsed = label(this, QStringLiteral("Label1(8)"), QStringLiteral("用时:"), QRect(6, 236, 110, 16));
    m_remaining = label(this, QStringLiteral("Label1(9)"), QStringLiteral("剩余时间:"), QRect(118, 236, 120, 16));
    for (QLabel* l : {m_size, m_speed, m_elapsed, m_remaining}) l->installEventFilter(this);
    m_stop = new QPushButton(QStringLiteral("停止升级"), this);
    m_stop->setObjectName(QStringLiteral("Command1"));
    m_stop->setGeometry(244, 232, 70, 24);
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_upgrade) m_upgrade->stop();
        close();
    });
    placeprogress(false);

    // Only the closing timer starts here. setText2 starts the sliding one, and the download's
    // started signal the one for the figures.
    m_timer1 = clock.timer(10, [this] { slide(); });
    m_timer2 = clock.timer(1000, [this] { showstatistics(); });
    m_timer3 = clock.timer(500, [this] { countdown(); });
    m_timer3->start();
}

Frmxtxx::~Frmxtxx() {
    // The callbacks of the timers and the download use this window and its controls, so they are
    // released before anything else goes.
    m_timer1.reset();
    m_timer2.reset();
    m_timer3.reset();
    m_upgrade.reset();
}

Frmxtxx* Frmxtxx::current() { return s_current; }

void Frmxtxx::unload() {
    if (!s_current) return;
    Frmxtxx* w = s_current;
    // close() stops the transfer and the timers but leaves the deletion to the event loop; the
    // delete that follows makes it immediate. The local copy is needed because s_current turns
    // null with the window.
    w->close();
    delete w;
}

QLabel* Frmxtxx::label1(int i) const {
    switch (i) {
    case 0:
        return m_size;
    case 1:
        return m_speed;
    case 8:
        return m_elapsed;
    case 9:
        return m_remaining;
    default:
        return nullptr;
    }
}

bool Frmxtxx::upgrading() const { return m_upgrade && m_upgrade->running(); }

QRect Frmxtxx::mainrect() const {
    if (m_main) return m_main->geometry();
    return QRect(0, 0, kWidth, kHeight);
}

void Frmxtxx::settitles(const QString& title1, const QString& title2) {
    m_titles[0]->setText(title1);
    m_titles[1]->setText(title2);
}

// Puts the window just outside the main window's right edge, level with its bottom, and starts the
// slide. With the main window at (100, 50) and 1000 by 700 in size, it starts at x 1100, y 488.
// Calling it on an open window repeats the slide.
void Frmxtxx::setText2(const QString& text) {
    m_text2->setPlainText(screentext(text));
    const QRect main = mainrect();
    m_offset = 0;
    move(main.x() + main.width(), main.y() + main.height() - height());
    m_timer1->start();
}

void Frmxtxx::slide() {
    const QRect main = mainrect();
    m_offset += kSlideStep;
    // At 13 pixels a step, 24 steps give 312 and the 25th gives 325, which reaches the width of
    // 320. The window then rests 327 pixels left of the main window's right edge, which leaves the
    // gap of 7. The main window's place is read anew at each step, so the slide follows a sideways
    // move.
    if (m_offset >= width()) {
        move(main.x() + main.width() - width() - kRightGap, y());
        m_timer1->stop();
        return;
    }
    move(main.x() + main.width() - m_offset, y());
}

void Frmxtxx::countdown() {
    // The ticks go on counting during a download, so once it is no longer running the window may
    // close at the next tick.
    if (!upgrading() && m_ticks >= kCloseTicks) {
        close();
        return;
    }
    ++m_ticks;
}

void Frmxtxx::placeprogress(bool on) {
    m_text2->setGeometry(on ? kText2Upgrading : kText2);
    for (QWidget* w : std::initializer_list<QWidget*>{m_psb, m_text1, m_size, m_speed, m_elapsed, m_remaining, m_stop})
        w->setVisible(on);
}

// Returns true when a download has started, with its end reported through onfinished. A second
// call during a download is refused and leaves the first one untouched. After a failed start the
// object is dropped, so the other methods see no upgrade.
bool Frmxtxx::sj(const QUrl& package, QNetworkAccessManager& network, const QString& home, int timeoutMs) {
    if (upgrading()) return false;
    m_home = home;
    m_upgrade = std::make_unique<UpgradeDownload>(network, home);
    if (!m_upgrade->start(package, timeoutMs)) {
        m_upgrade.reset();
        return false;
    }
    placeprogress(true);
    m_psb->setValue(0);
    connect(m_upgrade.get(), &UpgradeDownload::started, this, [this] {
        m_size->setText(QStringLiteral("文件大小:") + m_upgrade->sizetext());
        m_timer2->start();
    });
    connect(m_upgrade.get(), &UpgradeDownload::progressed, this, &Frmxtxx::onprogress);
    connect(m_upgrade.get(), &UpgradeDownload::finished, this, &Frmxtxx::onfinished);
    return true;
}

void Frmxtxx::onprogress() {
    const qint64 max = m_upgrade->maximum();
    // 512 of 2048 bytes give 250 of 1000. The amount is capped at the maximum, and the product is
    // worked out in 64 bits before it is cut to int. While the size is 0 the bar stays where it
    // is.
    if (max > 0) m_psb->setValue(int(std::min<qint64>(m_upgrade->progress(), max) * 1000 / max));
    m_text1->setText(m_upgrade->percenttext());
}

void Frmxtxx::showstatistics() {
    if (!m_upgrade) return;
    const UpgradeDownload::Second s = m_upgrade->tick();
    m_speed->setText(QStringLiteral("下载速度:") + s.speed);
    m_elapsed->setText(QStringLiteral("用时:") + s.elapsed);
    // An empty estimate leaves the last one on screen.
    if (!s.remaining.isEmpty()) m_remaining->setText(QStringLiteral("剩余时间:") + s.remaining);
}

void Frmxtxx::onfinished(bool ok) {
    m_timer2->stop();
    m_text1->setText(QStringLiteral("完成"));
    m_stop->setText(QStringLiteral("完成"));
    // Copied first, so that nothing of this window is needed once it is closed.
    const QString home = m_home;
    close();
    reportupgrade(ok, home);
}

void Frmxtxx::pressed() {
    if (upgrading()) return;
    close();
    if (m_main) m_main->activateWindow();
}

void Frmxtxx::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    pressed();
}

bool Frmxtxx::eventFilter(QObject* watched, QEvent* event) {
    const bool statistics = watched == m_size || watched == m_speed || watched == m_elapsed || watched == m_remaining;
    if (event->type() == QEvent::MouseButtonPress && (watched == m_text2->viewport() || statistics)) {
        pressed();
        // The press ends here: a label would pass it on to the window, where mousePressEvent would
        // call pressed() a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Frmxtxx::closeEvent(QCloseEvent* event) {
    // Closing cancels a running transfer: nothing of it is kept.
    if (m_upgrade) m_upgrade->stop();
    // The window is deleted later by the event loop, so the timers are stopped now to keep a tick
    // from reaching a closed window.
    m_timer1->stop();
    m_timer2->stop();
    m_timer3->stop();
    event->accept();
}

void Frmxtxx::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(255, 250, 232));
    g.setColorAt(1, QColor(238, 226, 190));
    p.fillRect(rect(), g);
    p.setPen(QColor(170, 140, 80));
    // A one-pixel outline reaches one pixel beyond the rectangle's size, so it is made smaller to
    // keep the right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------------------

NoticeWindows::NoticeWindows(QWidget* main, QString home, common::Clock& clock)
    : m_main(main), m_home(std::move(home)), m_clock(clock) {}

// An open window is reused, so a new notice replaces the text of the one before.
Frmxtxx* NoticeWindows::window() {
    if (Frmxtxx* w = Frmxtxx::current()) return w;
    return new Frmxtxx(m_main, m_clock);
}

void NoticeWindows::shownotice(const QString& title1, const QString& title2, const QString& text, bool modal) {
    Frmxtxx* w = window();
    w->settitles(title1, title2);
    w->setText2(text);
    // A later notice that is not modal leaves an already modal window modal.
    if (modal && w->windowModality() != Qt::ApplicationModal) {
        // Modality takes effect when the window is shown.
        w->hide();
        w->setWindowModality(Qt::ApplicationModal);
    }
    w->show();
}

void NoticeWindows::startupgrade(const QUrl& package) {
    Frmxtxx* w = window();
    // The configured timeout is multiplied by 1000 because sj takes milliseconds.
    if (w->sj(package, downloader().network(), m_home, appstate().config.downloadtimeout * 1000)) return;
    // No download could start (no package address): the window goes as
    // it would after a failed download.
    if (!w->isVisible()) w->close();
    reportupgrade(false, m_home);
}

}  // namespace gj::app
