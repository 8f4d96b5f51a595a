#pragma once
// The texts a window paints, as the screen shows them: each text with the
// rectangle its glyphs take and the part of the window that lets it show
// (the widget's own area, less what its painter clips). A text reads whole
// when its rectangle lies inside that part; a text partly outside it is cut
// at the widget's edge, as a figure "11264.35" reads "11264." where the
// grid's edge runs through its cell.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

namespace gj::test {

struct DrawnText {
    QString text;
    QRectF at;     // where the glyphs go, in the window's pixels
    QRectF shown;  // the part of the window where they can show
    // Read whole across: from its first letter to its last.
    bool whole() const { return at.left() >= shown.left() - 1 && at.right() <= shown.right() + 1; }
    bool seen() const { return shown.intersects(at); }
};

namespace detail {

class TextRecorder : public QPaintEngine {
public:
    QList<DrawnText> drawn;
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& ti) override {
        const QTransform t = painter()->deviceTransform();
        const QRectF at = t.mapRect(QRectF(p.x(), p.y() - ti.ascent(), ti.width(), ti.ascent() + ti.descent()));
        QRectF shown = systemClip().isEmpty() ? QRectF(QPointF(0, 0), QSizeF(1e6, 1e6))
                                              : QRectF(systemClip().boundingRect());
        if (painter()->hasClipping()) shown &= t.mapRect(painter()->clipBoundingRect());
        drawn.append({ti.text(), at, shown});
    }
    Type type() const override { return User; }
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : m_size(size) {}
    TextRecorder recorder;
    QPaintEngine* paintEngine() const override { return const_cast<TextRecorder*>(&recorder); }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
};

}  // namespace detail

// Everything `window` paints now (its shown children included).
inline QList<DrawnText> drawntexts(QWidget* window) {
    detail::RecordingDevice device(window->size());
    window->render(&device);
    return device.recorder.drawn;
}

// An amount, rate or quantity as a grid shows it: 11264.35, -0.27, 9.00, 15%.
inline bool readasfigure(const QString& text) {
    static const QRegularExpression figure(QStringLiteral("^[-+]?[0-9][0-9,]*(\\.[0-9]*)?%?$"));
    return figure.match(text.trimmed()).hasMatch();
}

// The figures `window` paints that show only in part (cut at the edge of the
// widget they are painted in), each with where it goes and what shows.
inline QStringList cutfigures(QWidget* window) {
    QStringList out;
    for (const DrawnText& d : drawntexts(window))
        if (readasfigure(d.text) && d.seen() && !d.whole())
            out << QStringLiteral("\"%1\" at %2..%3, shown to %4")
                       .arg(d.text)
                       .arg(d.at.left())
                       .arg(d.at.right())
                       .arg(d.shown.right());
    return out;
}

}  // namespace gj::test
