// A document made element by element: into a tree and written, or written
// as it is made, the same bytes; an element that has ended takes nothing.
#include <gtest/gtest.h>

#include <QBuffer>
#include <stdexcept>

#include "exchange/bidxml/xml_tree.h"

using namespace gj::exchange;

namespace {

// A document that goes down three levels, back up to the root and down
// again, with empty elements and texts the writer must escape or drop.
void make(XmlSink& sink) {
    XmlOut out(sink);
    XmlNode root = out.root(QStringLiteral("Root"));
    root.set(QStringLiteral("A"), QStringLiteral("1")).set(QStringLiteral("B"), QStringLiteral("x\ny\t\"<&>\x01"));
    root.append(QStringLiteral("Empty"));
    XmlNode list = root.append(QStringLiteral("List"));
    list.set(QStringLiteral("N"), QStringLiteral("2"));
    for (int i = 0; i < 2; ++i) {
        XmlNode item = list.append(QStringLiteral("Item"));
        item.set(QStringLiteral("I"), QString::number(i));
        item.append(QStringLiteral("Leaf")).set(QStringLiteral("L"), QStringLiteral("第%1").arg(i));
    }
    root.append(QStringLiteral("Tail")).set(QStringLiteral("T"), QString());
}

TEST(XmlOut, AStreamedDocumentIsTheBytesOfItsTree) {
    XmlTreeSink tree;
    make(tree);
    const XmlElement root = tree.take();
    ASSERT_EQ(root.children.size(), 3u);
    EXPECT_EQ(root.value(QStringLiteral("B")), QStringLiteral("x\ny\t\"<&>\x01"));
    const QByteArray whole = writexml(root);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    XmlStreamSink stream(buffer);
    make(stream);
    EXPECT_TRUE(stream.finish());
    EXPECT_EQ(bytes, whole);
    EXPECT_TRUE(bytes.contains("<Root A=\"1\" B=\"x&#10;y&#9;&quot;&lt;&amp;&gt;\">\n  <Empty/>\n  <List N=\"2\">\n"))
        << bytes.constData();
    EXPECT_TRUE(bytes.endsWith("  <Tail T=\"\"/>\n</Root>\n")) << bytes.constData();
}

TEST(XmlOut, AnElementTakesNothingOnceItsChildOrItsEndHasBeenWritten) {
    XmlTreeSink tree;
    XmlOut out(tree);
    XmlNode root = out.root(QStringLiteral("Root"));
    XmlNode first = root.append(QStringLiteral("First"));
    first.append(QStringLiteral("Child"));
    EXPECT_THROW(first.set(QStringLiteral("Late"), QStringLiteral("1")), std::logic_error);
    root.append(QStringLiteral("Second"));  // ends First
    EXPECT_THROW(first.append(QStringLiteral("Again")), std::logic_error);
    EXPECT_THROW(XmlNode().set(QStringLiteral("A"), QStringLiteral("1")), std::logic_error);
    EXPECT_THROW(out.root(QStringLiteral("Another")), std::logic_error);
    out.finish();
    const XmlElement made = tree.take();
    ASSERT_EQ(made.children.size(), 2u);
    EXPECT_TRUE(made.children.front().attributes.isEmpty());
    EXPECT_EQ(made.children.back().name, QStringLiteral("Second"));
}

}  // namespace
