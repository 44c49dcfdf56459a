#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <merivo/core/Merivo.h>
#include <merivo/framework/SysUtils.h>
#include "merivo/support/DocxWord.h"
#include "merivo/support/MerivoTestAccess.h"
#include "merivo/support/SavedTemplate.h"
#include "merivo/support/TestWord.h"

namespace merivo {
namespace {

using test::BodyText;
using test::TTestDocument;

// Whole runs on .docx templates, the values given as custom values.
class FilledValuesTest : public ::testing::Test {
 protected:
  void Run(const TTestDocument& document, const std::vector<std::string>& values) {
    const std::string fileName = FFolder.File("template.docx");
    test::SaveTemplate(document, fileName);
    Report.SetFilename(fileName);
    for (const std::string& value : values)
      Report.CustTagValues().Add(value);
    Report.Parse();
  }

  test::TDocxWordScope FWord;
  test::TScratchFolder FFolder;
  TMerivo Report{nullptr};
};

// A host that saves the report while the tag step is at work gets it as it shows; the
// run goes on with its values still data.
TEST_F(FilledValuesTest, AReportSavedDuringARunShowsItsValuesAsTheyAre) {
  std::vector<std::string> offered;
  const std::string saved = FFolder.File("during.docx");
  Report.SetOnTag([&](TObject*, std::string& tag) {
    offered.push_back(tag);
    if (offered.size() == 1)
      Report.SaveDoc(saved);
    tag = LowerCase(tag);
  });
  Run(TTestDocument().Text("<#A> <#X> <#Y>"), {"A=<#B> %N1+"});
  EXPECT_EQ(offered, (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(BodyText(Report.WordDoc()), "<#B> %N1+ x y\r");

  test::TTestWord reader;
  const OleVariant during =
      reader.App().Get("Documents").Call("Open", {OleVariant::ByRef(saved), false, true, false});
  // The first tag had lost its marks to the tag step when the host saved.
  EXPECT_EQ(BodyText(during), "<#B> %N1+ X <#Y>\r");
}

// A run that fails in a step leaves its values as they are, for a host that saves what
// there is.
TEST_F(FilledValuesTest, AFailedRunLeavesItsValuesAsTheyAre) {
  Report.SetOnNeedSQL([](TObject*, std::string, TDataSet*&) { throw Exception("no database"); });
  EXPECT_THROW(Run(TTestDocument().Text("<#A> <#C>\r<DataPool><DS:P>SELECT 1</DS></DataPool>"),
                   {"A=<#C> %IF 1%THEN", "C=c"}),
               Exception);
  EXPECT_EQ(BodyText(Report.WordDoc()), "<#C> %IF 1%THEN c\r\r");
}

// The private-use characters of the template and of the values are theirs: the run
// takes an escape character that the template does not hold, and a value's own escape
// characters and codes come back as they were.
TEST_F(FilledValuesTest, PrivateUseCharactersOfTemplateAndValuesSurvive) {
  const std::string first = Utf8Char(0xEDC0);
  const std::string second = Utf8Char(0xEDC1);
  const std::string code = Utf8Char(0xEE03);
  const std::string value = first + second + code + "<b" + second;
  Run(TTestDocument().Text(first + code + " <#A> %IF <#A> = '" + value + "'%THENsame%ENDIF"),
      {"A=" + value});
  EXPECT_EQ(BodyText(Report.WordDoc()), first + code + " " + value + " same\r");
  EXPECT_TRUE(Report.Problems().empty());
}

// Values in the document's properties are data too, and come back as they are.
TEST_F(FilledValuesTest, PropertiesKeepTheirValuesAsText) {
  test::TTestWord word;
  const OleVariant doc = word.Open(TTestDocument().Text("<#A>"));
  doc.Get("BuiltInDocumentProperties").Call("Item", {"Title"}).Put("Value", "Report <#A>");
  TMerivoTestAccess::Attach(Report, word.App(), doc);
  Report.CustTagValues().Add("A=<#B>");
  Report.CustTagValues().Add("B=b");
  Report.xParse();
  EXPECT_EQ(doc.Get("BuiltInDocumentProperties").Call("Item", {"Title"}).Get("Value").AsString(),
            "Report <#B>");
  EXPECT_EQ(BodyText(doc), "<#B>\r");
}

}  // namespace
}  // namespace merivo
