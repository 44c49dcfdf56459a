#include <gtest/gtest.h>

#include <merivo/wordproc/docx/Namespaces.h>
#include <merivo/wordproc/docx/SafeXml.h>

namespace merivo::wordproc {
namespace {

const std::string kWord = kWordNamespace;
const std::string kCompatibility = "http://schemas.openxmlformats.org/markup-compatibility/2006";
const std::string kWord2010 = "http://schemas.microsoft.com/office/word/2010/wordml";
const std::string kShape = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";

// A part as it reads once its names have their usual prefixes and its declarations are on
// its root.
std::string Renamed(const std::string& part) {
  pugi::xml_document xml;
  LoadXml(xml, part, "test.docx", "word/document.xml");
  TPartNamespaces namespaces;
  namespaces.Rename(xml.document_element());
  namespaces.DeclareOn(xml.document_element());
  return NodeXml(xml.document_element());
}

TEST(Namespaces, NamesTakeTheUsualPrefixesOfTheirNamespaces) {
  const struct {
    const char* Name;
    std::string Part, Read;
  } cases[] = {
      {"another prefix",
       "<ns0:document xmlns:ns0=\"" + kWord + "\"><ns0:p ns0:a=\"1\" b=\"2\"/></ns0:document>",
       "<w:document xmlns:w=\"" + kWord + "\"><w:p w:a=\"1\" b=\"2\"/></w:document>"},
      {"the default namespace, also beside its prefix",
       "<document xmlns=\"" + kWord + "\" xmlns:w=\"" + kWord + "\"><p w:a=\"1\"/></document>",
       "<w:document xmlns:w=\"" + kWord + "\"><w:p w:a=\"1\"/></w:document>"},
      {"a usual prefix bound to another namespace gives way",
       "<x:document xmlns:w=\"urn:other\" xmlns:x=\"" + kWord +
           "\"><x:p w:a=\"1\"><w:b/></x:p></x:document>",
       "<w:document xmlns:w1=\"urn:other\" xmlns:w=\"" + kWord +
           "\"><w:p w1:a=\"1\"><w1:b/></w:p></w:document>"},
      {"declared again inside, under another prefix",
       "<w:document xmlns:w=\"" + kWord + "\"><x:p xmlns:x=\"" + kWord +
           "\"><x:r/></x:p><w:p/></w:document>",
       "<w:document xmlns:w=\"" + kWord + "\"><w:p xmlns:w=\"" + kWord +
           "\"><w:r/></w:p><w:p/></w:document>"},
      {"an unknown default namespace stays so",
       "<w:document xmlns:w=\"" + kWord +
           "\"><w:customXml><inv xmlns=\"urn:inv\"><n/></inv></w:customXml></w:document>",
       "<w:document xmlns:w=\"" + kWord +
           "\"><w:customXml><inv xmlns=\"urn:inv\"><n/></inv></w:customXml></w:document>"},
      {"one prefix for two namespaces",
       "<w:document xmlns:w=\"" + kWord +
           "\"><q:a xmlns:q=\"urn:1\"/><q:b xmlns:q=\"urn:2\"/><q:c "
           "xmlns:q=\"urn:1\"/></w:document>",
       "<w:document xmlns:w=\"" + kWord +
           "\" xmlns:q=\"urn:1\" xmlns:q1=\"urn:2\"><q:a xmlns:q=\"urn:1\"/>"
           "<q1:b xmlns:q1=\"urn:2\"/><q:c xmlns:q=\"urn:1\"/></w:document>"},
      {"prefixes named by markup compatibility",
       "<ns0:document xmlns:ns0=\"" + kWord + "\" xmlns:c=\"" + kCompatibility + "\" xmlns:x=\"" +
           kWord2010 + "\" xmlns:s=\"" + kShape +
           "\" c:Ignorable=\"x  s\" c:ProcessContent=\"x:y s:*\"><c:AlternateContent>"
           "<c:Choice Requires=\"s\"/></c:AlternateContent></ns0:document>",
       "<w:document xmlns:w=\"" + kWord + "\" xmlns:mc=\"" + kCompatibility + "\" xmlns:w14=\"" +
           kWord2010 + "\" xmlns:wps=\"" + kShape +
           "\" mc:Ignorable=\"w14  wps\" mc:ProcessContent=\"w14:y wps:*\">"
           "<mc:AlternateContent><mc:Choice Requires=\"wps\"/></mc:AlternateContent></w:document>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Renamed(c.Part), c.Read) << c.Name;
  }
}

// The declarations of a body read in pieces are gathered across them for the root, each
// prefix once; the root's and body's own surround every piece.
TEST(Namespaces, DeclarationsOfPiecesAreGatheredForTheRoot) {
  pugi::xml_document root;
  LoadXml(root,
          "<ns0:document xmlns:ns0=\"" + kWord + "\" xmlns:q=\"urn:1\"><ns0:body/></ns0:document>",
          "test.docx", "word/document.xml");
  TPartNamespaces namespaces;
  namespaces.Surround(root.document_element());
  std::vector<std::string> read;
  for (const char* piece : {"<ns0:body><ns0:p><a:b xmlns:a=\"urn:2\"/></ns0:p></ns0:body>",
                            "<ns0:body><q:c/><a:d xmlns:a=\"urn:2\"/></ns0:body>"}) {
    pugi::xml_document xml;
    LoadXml(xml, piece, "test.docx", "word/document.xml");
    namespaces.Rename(xml.document_element());
    read.push_back(NodeXml(xml.document_element()));
  }
  EXPECT_EQ(read,
            (std::vector<std::string>{"<w:body><w:p><a1:b xmlns:a1=\"urn:2\"/></w:p></w:body>",
                                      "<w:body><q:c/><a1:d xmlns:a1=\"urn:2\"/></w:body>"}));
  namespaces.Rename(root.document_element());
  namespaces.DeclareOn(root.document_element());
  EXPECT_EQ(NodeXml(root.document_element()),
            "<w:document xmlns:w=\"" + kWord +
                "\" xmlns:q=\"urn:1\" xmlns:a1=\"urn:2\"><w:body/></w:document>");
}

}  // namespace
}  // namespace merivo::wordproc
