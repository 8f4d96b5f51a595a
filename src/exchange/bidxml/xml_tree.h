#pragma once
// A small element tree for the bid-evaluation files: every value is an
// attribute and no element holds text, so an element is its name, its
// attributes in writing order and its children. A document is made element
// by element in writing order (XmlOut) into a sink, which keeps it as a tree
// or writes it as it comes, in one fixed layout:
//   <?xml version='1.0' encoding='UTF-8'?>
//   <Root A="1">
//     <Child B="x"/>
//   </Root>
// UTF-8 without byte-order mark, an element a line, two blanks a level,
// attributes in double quotes. The writer escapes what an attribute needs
// (line feeds, tabs and returns as character references, so they read back
// as they were); characters XML 1.0 cannot hold are left out.
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>
#include <list>
#include <memory>
#include <vector>

class QXmlStreamWriter;

namespace gj::exchange {

struct XmlElement {
    QString name;
    QList<QPair<QString, QString>> attributes;
    // A list, so that an element handed out stays where it is while its
    // siblings are appended.
    std::list<XmlElement> children;

    explicit XmlElement(QString n = {}) : name(std::move(n)) {}
    // Adds an attribute after the ones already set.
    XmlElement& set(const QString& attribute, const QString& value) {
        attributes.append({attribute, value});
        return *this;
    }
    // Appends a child and gives it back.
    XmlElement& append(const QString& childname) {
        children.emplace_back(childname);
        return children.back();
    }
    // The value of an attribute; empty when it has none.
    QString value(const QString& attribute) const;
};

// The text without the characters XML 1.0 cannot hold (controls other than
// tab, line feed and return, lone surrogates, U+FFFE and U+FFFF).
QString xmlchars(const QString& text);

// Writes the document in the layout above to a device open for writing;
// false when it could not be written.
bool writexml(const XmlElement& root, QIODevice& device);
// The document as bytes; empty when the writer failed.
QByteArray writexml(const XmlElement& root);

// Where a document goes while it is made, element by element in writing
// order: an element starts (the root first, then each as a child of the
// element open), takes its attributes, and ends after its children.
class XmlSink {
public:
    virtual ~XmlSink() = default;
    virtual void start(const QString& name) = 0;
    virtual void attribute(const QString& name, const QString& value) = 0;
    virtual void end() = 0;
};

// Makes the tree of the document in memory.
class XmlTreeSink : public XmlSink {
public:
    void start(const QString& name) override;
    void attribute(const QString& name, const QString& value) override;
    void end() override;
    // The document made (its root).
    XmlElement take() { return std::move(m_root); }

private:
    XmlElement m_root;
    std::vector<XmlElement*> m_open;
};

// Writes the document to a device open for writing as it is made, in the
// layout writexml gives its tree, byte for byte; nothing of it is kept.
class XmlStreamSink : public XmlSink {
public:
    explicit XmlStreamSink(QIODevice& device);
    ~XmlStreamSink() override;
    void start(const QString& name) override;
    void attribute(const QString& name, const QString& value) override;
    void end() override;
    // Ends the document; false when something could not be written.
    bool finish();

private:
    QIODevice& m_device;
    bool m_ok = true;
    std::unique_ptr<QXmlStreamWriter> m_writer;
};

class XmlOut;

// An element of a document being made (XmlOut). It takes attributes until
// its first child is appended; appending to it ends every element opened
// inside it since, so the document is made in writing order. Setting or
// appending on an element that has ended throws std::logic_error.
class XmlNode {
public:
    XmlNode() = default;
    // Adds an attribute after the ones already set.
    XmlNode& set(const QString& attribute, const QString& value);
    // Starts a child and gives it back.
    XmlNode append(const QString& childname);

private:
    friend class XmlOut;
    XmlNode(XmlOut* out, int depth, quint64 serial) : m_out(out), m_depth(depth), m_serial(serial) {}
    XmlOut* m_out = nullptr;
    int m_depth = 0;
    quint64 m_serial = 0;
};

// A document made into a sink: its root, then elements appended in order.
// The destructor ends the elements still open (finish does it earlier).
class XmlOut {
public:
    explicit XmlOut(XmlSink& sink) : m_sink(sink) {}
    ~XmlOut() { finish(); }
    XmlOut(const XmlOut&) = delete;
    XmlOut& operator=(const XmlOut&) = delete;
    XmlNode root(const QString& name);
    void finish();

private:
    friend class XmlNode;
    // Ends the open elements deeper than `depth`; throws when the element
    // of a node is not open.
    void reach(const XmlNode& node);
    XmlNode open(int depth, const QString& name);

    struct Open {
        quint64 serial;
        bool haschild;
    };
    XmlSink& m_sink;
    std::vector<Open> m_open;  // root first
    quint64 m_next = 1;
};

}  // namespace gj::exchange
