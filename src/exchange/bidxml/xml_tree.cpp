#include "exchange/bidxml/xml_tree.h"

#include <QBuffer>
#include <QXmlStreamWriter>

namespace gj::exchange {

namespace {

bool xmlchar(char32_t c) {
    if (c == 0x9 || c == 0xA || c == 0xD) return true;
    if (c < 0x20) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c == 0xFFFE || c == 0xFFFF) return false;
    return c <= 0x10FFFF;
}

void writeelement(QXmlStreamWriter& w, const XmlElement& e) {
    w.writeStartElement(e.name);
    for (const auto& [name, value] : e.attributes) w.writeAttribute(name, xmlchars(value));
    for (const XmlElement& child : e.children) writeelement(w, child);
    w.writeEndElement();
}

}  // namespace

QString XmlElement::value(const QString& attribute) const {
    for (const auto& [name, v] : attributes)
        if (name == attribute) return v;
    return {};
}

QString xmlchars(const QString& text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));  // a pair: a character beyond the basic plane
        } else if (xmlchar(c.unicode())) {
            out.append(c);
        }
    }
    return out;
}

bool writexml(const XmlElement& root, QIODevice& device) {
    // The declaration as the peer's reader has always seen it, in single
    // quotes; the writer then starts the root on the next line.
    static const QByteArray declaration = "<?xml version='1.0' encoding='UTF-8'?>";
    if (device.write(declaration) != declaration.size()) return false;
    QXmlStreamWriter w(&device);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    writeelement(w, root);
    w.writeEndDocument();
    return !w.hasError();
}

QByteArray writexml(const XmlElement& root) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!writexml(root, buffer)) return {};
    return bytes;
}

}  // namespace gj::exchange
