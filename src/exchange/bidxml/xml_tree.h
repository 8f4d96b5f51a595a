#pragma once
// A small element tree for the bid-evaluation files: every value is an
// attribute and no element holds text, so an element is its name, its
// attributes in writing order and its children. A document is built whole
// in memory and then written in one fixed layout:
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

}  // namespace gj::exchange
