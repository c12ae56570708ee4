/*
 * Tests TransformToText, which applies an XSLT stylesheet, given as a parsed Document, to another
 * Document and returns the result as a string. The tests cover text and HTML output, reuse of one
 * stylesheet, and EXMLError for broken stylesheets and failing transforms. They also check that an
 * xsl:document write is refused, and that document() reads local files but makes no HTTP requests,
 * counted by a local httplib server.
 */
#include "platform.xml.transform.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "test_files.h"

using platform::xml::Document;
using platform::xml::EXMLError;
using platform::xml::TransformToText;

namespace {

// Wraps a template body in a stylesheet whose single template matches the root and whose output
// method is AMethod.
std::string Stylesheet(const std::string& ABody, const std::string& AMethod = "text") {
  return "<?xml version=\"1.0\"?><xsl:stylesheet version=\"1.0\" "
         "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:output method=\"" +
         AMethod + "\"/><xsl:template match=\"/\">" + ABody + "</xsl:template></xsl:stylesheet>";
}

}  // namespace

TEST(XmlTransform, RendersTheDocumentThroughTheStylesheet) {
  const Document doc = Document::Parse("<log app=\"X\"><v n=\"1\"/><v n=\"2\"/></log>");
  EXPECT_EQ(TransformToText(doc, Document::Parse(Stylesheet(
                                     "<xsl:value-of select=\"/log/@app\"/>:<xsl:for-each select=\"//v\">"
                                     "<xsl:value-of select=\"@n\"/>;</xsl:for-each>"))),
            "X:1;2;");
  const std::string html = TransformToText(doc, Document::Parse(Stylesheet("<p>Árvíztűrő</p>", "html")));
  EXPECT_NE(html.find("<p>Árvíztűrő</p>"), std::string::npos) << html;
  // The stylesheet is copied, not taken: it serves again.
  const Document style = Document::Parse(Stylesheet("ok"));
  EXPECT_EQ(TransformToText(doc, style), "ok");
  EXPECT_EQ(TransformToText(doc, style), "ok");
}

TEST(XmlTransform, RefusesABrokenStylesheetOrAFailingTransform) {
  const Document doc = Document::Parse("<a/>");
  // A document whose root is not an XSLT stylesheet element is refused.
  EXPECT_THROW(TransformToText(doc, Document::Parse("<not-a-stylesheet/>")), EXMLError);
  // An XPath expression that cannot be parsed makes the transform throw.
  EXPECT_THROW(TransformToText(doc, Document::Parse(Stylesheet("<xsl:value-of select=\"((\"/>"))), EXMLError);
  // A terminating xsl:message aborts the transform, and the abort surfaces as EXMLError.
  EXPECT_THROW(
      TransformToText(doc, Document::Parse(Stylesheet("<xsl:message terminate=\"yes\">x</xsl:message>"))),
      EXMLError);
}

TEST(XmlTransform, WritesNoFileAndCreatesNoFolder) {
  tly_test::TTempFolder folder;
  const std::string target = folder.File("made/by/xsl.txt");
  const Document doc = Document::Parse("<a/>");
  // The stylesheet tries to write a file through xsl:document; the call throws, and the check
  // below shows the folders were never made.
  EXPECT_THROW(TransformToText(doc, Document::Parse(Stylesheet("<xsl:document href=\"" + target +
                                                               "\" method=\"text\">planted</xsl:document>"))),
               EXMLError);
  EXPECT_FALSE(std::filesystem::exists(folder.File("made")));
}

TEST(XmlTransform, ReachesNoNetworkButReadsLocalFiles) {
  httplib::Server server;
  std::atomic<int> requests{0};
  server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++requests;
    res.set_content("<b>remote</b>", "text/xml");
  });
  // Binding to any free loopback port avoids clashes between runs.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const Document doc = Document::Parse("<a/>");
  const std::string remote = "http://127.0.0.1:" + std::to_string(port) + "/b.xml";
  EXPECT_THROW(TransformToText(doc, Document::Parse(Stylesheet("<xsl:value-of select=\"document('" + remote +
                                                               "')/b\"/>"))),
               EXMLError);
  // The server is stopped and joined before the counter is read. Zero requests shows that no
  // connection was made, not merely that the result was refused.
  server.stop();
  thread.join();
  EXPECT_EQ(requests.load(), 0);

  tly_test::TTempFolder folder;
  tly_test::WriteFileBytes(folder.File("local.xml"), "<b>local</b>");
  // A plain local path given to document() is read, and the result is the text of its root
  // element.
  EXPECT_EQ(TransformToText(doc, Document::Parse(Stylesheet("<xsl:value-of select=\"document('" +
                                                            folder.File("local.xml") + "')/b\"/>"))),
            "local");
}
