/*
 * Writes XML either from a finished element tree or piece by piece as the content is produced. In
 * the second way XmlOut hands out XmlNode handles and turns their calls into start, attribute and
 * end events for a sink, which builds a tree or writes to a device. Elements are closed implicitly
 * when a handle further up is used again, so each element needs its attributes before its children
 * and its children in document order. XmlOut::finish closes what is left, after which a stream
 * sink's own finish tells whether the writing succeeded.
 */
#include "exchange/bidxml/xml_tree.h"

#include <QBuffer>
#include <QXmlStreamWriter>
#include <stdexcept>

namespace gj::exchange {

namespace {

bool xmlchar(char32_t c) {
    if (c == 0x9 || c == 0xA || c == 0xD) return true;
    if (c < 0x20) return false;
    // Surrogates are refused here because xmlchars lets valid pairs through before asking; what
    // arrives is an unpaired half.
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c == 0xFFFE || c == 0xFFFF) return false;
    return c <= 0x10FFFF;
}

// Only attribute values are filtered; names go out as given and must be valid XML names. The
// recursion goes as deep as the tree.
void writeelement(QXmlStreamWriter& w, const XmlElement& e) {
    w.writeStartElement(e.name);
    for (const auto& [name, value] : e.attributes) w.writeAttribute(name, xmlchars(value));
    for (const XmlElement& child : e.children) writeelement(w, child);
    w.writeEndElement();
}

}  // namespace

QString XmlElement::value(const QString& attribute) const {
    // The first match wins, and a missing attribute cannot be told from one with an empty value.
    for (const auto& [name, v] : attributes)
        if (name == attribute) return v;
    return {};
}

// Characters XML 1.0 does not allow are dropped without notice, since even escaped they would make
// the document unreadable: "a", U+0001, "b" becomes "ab".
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

namespace {

// The declaration as the peer's reader has always seen it, in single
// quotes; the writer then starts the root on the next line.
const QByteArray& declaration() {
    static const QByteArray d = "<?xml version='1.0' encoding='UTF-8'?>";
    return d;
}

void startwriter(QXmlStreamWriter& w) {
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
}

}  // namespace

bool writexml(const XmlElement& root, QIODevice& device) {
    // The declaration goes straight to the device, so it has to be written before the writer puts
    // out anything. The device must already be open for writing.
    if (device.write(declaration()) != declaration().size()) return false;
    QXmlStreamWriter w(&device);
    startwriter(w);
    writeelement(w, root);
    w.writeEndDocument();
    return !w.hasError();
}

QByteArray writexml(const XmlElement& root) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failure gives an empty array, never a partial document.
    if (!writexml(root, buffer)) return {};
    return bytes;
}

void XmlTreeSink::start(const QString& name) {
    if (m_open.empty()) {
        m_root = XmlElement(name);
        m_open.push_back(&m_root);
    } else {
        // The stack holds pointers to the open elements only. Appending to the innermost one can
        // disturb just its earlier children, which are already closed, so the pointers above stay
        // good.
        m_open.push_back(&m_open.back()->append(name));
    }
}

void XmlTreeSink::attribute(const QString& name, const QString& value) { m_open.back()->set(name, value); }

void XmlTreeSink::end() { m_open.pop_back(); }

XmlStreamSink::XmlStreamSink(QIODevice& device) : m_device(device), m_writer(std::make_unique<QXmlStreamWriter>(&device)) {
    // The writer does not see this direct write, so its outcome is kept in m_ok until finish can
    // report it.
    m_ok = device.write(declaration()) == declaration().size();
    startwriter(*m_writer);
}

XmlStreamSink::~XmlStreamSink() = default;

void XmlStreamSink::start(const QString& name) { m_writer->writeStartElement(name); }

void XmlStreamSink::attribute(const QString& name, const QString& value) {
    m_writer->writeAttribute(name, xmlchars(value));
}

void XmlStreamSink::end() { m_writer->writeEndElement(); }

bool XmlStreamSink::finish() {
    m_writer->writeEndDocument();
    return m_ok && !m_writer->hasError();
}

XmlNode& XmlNode::set(const QString& attribute, const QString& value) {
    if (!m_out) throw std::logic_error("attribute of no element");
    // Closes any open descendants first, so that the back of the stack is this element when
    // haschild is read. Once a child has started, the parent's start tag is already out and can
    // take no more attributes.
    m_out->reach(*this);
    if (m_out->m_open.back().haschild) throw std::logic_error("attribute after a child");
    m_out->m_sink.attribute(attribute, value);
    return *this;
}

XmlNode XmlNode::append(const QString& childname) {
    if (!m_out) throw std::logic_error("child of no element");
    m_out->reach(*this);
    m_out->m_open.back().haschild = true;
    return m_out->open(m_depth + 1, childname);
}

XmlNode XmlOut::root(const QString& name) {
    // The serial counter never goes back, so a second root is refused even after finish has
    // emptied the stack.
    if (!m_open.empty() || m_next != 1) throw std::logic_error("a second root");
    return open(0, name);
}

// Ends the open elements from the innermost outwards. It does not call the sink's finish, which
// remains for the sink's owner to do.
void XmlOut::finish() {
    while (!m_open.empty()) {
        m_sink.end();
        m_open.pop_back();
    }
}

void XmlOut::reach(const XmlNode& node) {
    // An element's depth is its index in m_open, but a later sibling may have taken that place, so
    // the serial must match too. With root 1 and children 2 and 3, using the handle of child 2
    // after child 3 has started finds serial 3 and throws.
    if (size_t(node.m_depth) >= m_open.size() || m_open[size_t(node.m_depth)].serial != node.m_serial)
        throw std::logic_error("element already ended");
    // Everything below the node is ended; with four elements open, a node at depth 1 leaves two.
    while (m_open.size() > size_t(node.m_depth) + 1) {
        m_sink.end();
        m_open.pop_back();
    }
}

// Callers make sure that exactly depth elements are open, so the new entry lands at index depth,
// where reach looks for it.
XmlNode XmlOut::open(int depth, const QString& name) {
    m_sink.start(name);
    const quint64 serial = m_next++;
    m_open.push_back({serial, false});
    return XmlNode(this, depth, serial);
}

}  // namespace gj::exchange
