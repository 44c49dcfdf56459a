#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CommandRun.h"
#include "merivo/support/SavedTemplate.h"

namespace merivo {
namespace {

using nlohmann::json;
using test::Merivo;
using test::TRun;

const std::string kInvoice = std::string(MERIVO_SOURCE_DIR) + "/examples/invoice/invoice.docx";

class Inspect : public ::testing::Test {
 protected:
  test::TScratchFolder Folder;
};

TEST_F(Inspect, TheExampleInvoice) {
  const TRun text = Merivo({"inspect", kInvoice}, Folder);
  ASSERT_EQ(text.Status, 0) << text.Err;
  for (const char* line : {
           "body:\n  tags: Company, InvoiceNo (5 times), InvoiceDate:d mmmm yyyy, "
           "TOTALS.SUM:#,##0.00, OPEN.N (2 times), OPEN.AMOUNT:#,##0.00, Account, Signature, "
           "CUSTOMER.ID (2 times), OPEN.FIRST\n",
           "  template table ITEMS: DESCRIPTION | QTY | PRICE:#,##0.00 | AMOUNT:#,##0.00\n",
           "  table marker UNPAID\n",
           "  condition <#OPEN.N>, with an else-part\n",
           "  numbers %N1: 3 markers\n",
           "text box 1:\n  tags: CUSTOMER.NAME, CUSTOMER.STREET, CUSTOMER.CITY, customer.country\n",
           "data pool (in body):\n  TOTALS: SELECT COALESCE(SUM(qty * price), 0) AS SUM FROM "
           "items WHERE invoice_id = <#InvoiceNo>\n  OPEN: SELECT",
           "\n  UNPAID: SELECT id AS \"Invoice\"",
           "datasets expected: CUSTOMER, ITEMS\nproblems: none\n",
       }) {
    EXPECT_NE(text.Out.find(line), std::string::npos) << line << "\nin\n" << text.Out;
  }

  const TRun run = Merivo({"inspect", kInvoice, "--json"}, Folder);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const json result = json::parse(run.Out);
  EXPECT_EQ(result["datasets"], json({"CUSTOMER", "ITEMS"}));
  EXPECT_EQ(result["problems"], json::array());
  ASSERT_EQ(result["pool"].size(), 3u);
  EXPECT_EQ(result["pool"][0],
            json({{"name", "TOTALS"},
                  {"sql",
                   "SELECT COALESCE(SUM(qty * price), 0) AS SUM FROM items WHERE "
                   "invoice_id = <#InvoiceNo>"}}));
  EXPECT_EQ(result["pool"][1]["name"], "OPEN");
  EXPECT_EQ(result["pool"][2]["name"], "UNPAID");
  ASSERT_EQ(result["stories"].size(), 2u);
  const json& body = result["stories"][0];
  EXPECT_EQ(body["story"], "body");
  EXPECT_EQ(body["tags"][1], json({{"name", "InvoiceNo"}, {"count", 5}}));
  EXPECT_EQ(body["tags"][3], json({{"name", "TOTALS.SUM"}, {"count", 1}, {"pattern", "#,##0.00"}}));
  EXPECT_EQ(body["markers"], json::parse(R"([{"dataset": "UNPAID", "count": 1}])"));
  EXPECT_EQ(body["tables"], json::parse(R"([{"dataset": "ITEMS", "cells": [
      {"field": "DESCRIPTION"}, {"field": "QTY"}, {"field": "PRICE", "format": "#,##0.00"},
      {"field": "AMOUNT", "format": "#,##0.00"}]}])"));
  EXPECT_EQ(body["conditions"],
            json::parse(R"([{"condition": "<#OPEN.N>", "else": true, "depth": 0}])"));
  EXPECT_EQ(body["enumerators"], json::parse(R"([{"group": 1, "count": 3}])"));
  EXPECT_EQ(result["stories"][1]["story"], "text box 1");
  EXPECT_EQ(result["stories"][1]["tags"][3], json({{"name", "customer.country"}, {"count", 1}}));
}

TEST_F(Inspect, ATemplateWithEveryProblem) {
  const std::string tpl = Folder.File("faults.docx");
  test::SaveTemplate(test::TTestDocument()
                         .Text("%IF <#N>%THENyes%ELSEno")
                         .Text("%IF 1 then")
                         .TextBox("<DataPool><DS:A>SELECT <#B.ID></DS><DS:B>SELECT 1</DS>"
                                  "<DS:C>SELECT 2</DataPool>")
                         .Text("Dear <#Name"),
                     tpl);
  const json expected = json::parse(R"([
      {"story": "body", "problem": "tag prefix without its postfix", "text": "<#Name"},
      {"story": "body", "problem": "condition without %ENDIF",
       "text": "%IF <#N>%THENyes%ELSEno %IF 1 then  Dear <#Name"},
      {"story": "body", "problem": "condition without %THEN", "text": "%IF 1 then  Dear <#Name"},
      {"story": "text box 1", "problem": "pool entry without its end", "text": "<DS:C>SELECT 2"},
      {"story": "text box 1", "problem": "pool entry uses a later entry", "text": "<#B.ID>"}])");

  const TRun run = Merivo({"inspect", tpl, "--json"}, Folder);
  EXPECT_EQ(run.Status, 3) << run.Err;
  EXPECT_EQ(json::parse(run.Out)["problems"], expected) << run.Out;

  const TRun text = Merivo({"inspect", tpl}, Folder);
  EXPECT_EQ(text.Status, 3) << text.Err;
  EXPECT_NE(text.Out.find("problems:\n"
                          "  tag prefix without its postfix in body: \"<#Name\"\n"
                          "  condition without %ENDIF in body: \"%IF <#N>%THENyes%ELSEno %IF 1 "
                          "then  Dear <#Name\"\n"),
            std::string::npos)
      << text.Out;
  EXPECT_NE(text.Out.find("  pool entry uses a later entry in text box 1: \"<#B.ID>\"\n"),
            std::string::npos)
      << text.Out;
  EXPECT_EQ(text.Err, "");
}

TEST_F(Inspect, BlocksStandUnderTheBlocksTheyAreIn) {
  const std::string tpl = Folder.File("blocks.docx");
  test::SaveTemplate(
      test::TTestDocument().Text("%IF <#A> > 1%THEN%IF <#B> = 'x%THENb%ELSEc%ENDIF%ENDIF"), tpl);
  const TRun run = Merivo({"inspect", tpl}, Folder);
  EXPECT_EQ(run.Status, 3) << run.Err;
  EXPECT_NE(run.Out.find("  condition <#A> > 1, without an else-part\n"
                         "    condition <#B> = 'x, with an else-part\n"),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("problems:\n  condition does not parse in body: \"<#B> = 'x\"\n"),
            std::string::npos)
      << run.Out;
  const json conditions = json::parse(Merivo({"inspect", tpl, "--json"}, Folder).Out);
  EXPECT_EQ(conditions["stories"][0]["conditions"][1],
            json({{"condition", "<#B> = 'x"}, {"else", true}, {"depth", 1}}));
}

TEST_F(Inspect, ExitStatusWhenItCannotRead) {
  const std::string notDocx = Folder.File("notes.docx");
  std::FILE* file = std::fopen(notDocx.c_str(), "wb");
  std::fputs("plain text", file);
  std::fclose(file);
  struct Case {
    std::vector<std::string> Args;
    int Status;
    std::string Message;
  } cases[] = {
      {{"inspect", Folder.File("none.docx")},
       1,
       "Template " + Folder.File("none.docx") + " not found!"},
      {{"inspect", notDocx}, 1, notDocx},
      {{"inspect"}, 2, "Run 'merivo inspect --help'"},
      {{"inspect", kInvoice, "--steps", "values"}, 2, "Run 'merivo inspect --help'"},
  };
  for (const auto& c : cases) {
    const TRun run = Merivo(c.Args, Folder);
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
}

}  // namespace
}  // namespace merivo
