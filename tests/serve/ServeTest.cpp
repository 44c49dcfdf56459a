/*
 * Runs the report service as a process of its own and checks what its HTTP answers, log, metrics,
 * exit status and left-over processes show. Templates lays out a folder of templates and forms
 * plus a database; the service is started on that folder, requests go in over HTTP, and the
 * answered documents are turned back into text to compare. Tests of the Service fixture share one
 * process and so its counters and log, while the ServiceLimits, ServiceData and ServiceStop tests
 * run the command with options of their own.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "CommandRun.h"
#include "DocxTestSupport.h"
#include "ServiceProcess.h"
#include "merivo/support/SavedTemplate.h"

namespace merivo::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using wordproc::test::DocumentXml;
using wordproc::test::MakeDocx;

const std::string kToken = "s3cret-token";
// Must stay below kToken: the constants of one file are initialised in the order they are defined.
const std::string kBearer = "Authorization: Bearer " + kToken;
// Counts from 1 up to :N one row at a time, so N = 3 answers 3 and the running time grows with N.
const char* const kSlowQuery =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < :N) "
    "SELECT COUNT(*) AS N FROM c";

// Puts each text into a paragraph of its own. Each character is escaped once, so the & of an
// inserted entity is not escaped again, and a tag's angle brackets reach the document as text
// rather than as XML.
std::string Paragraphs(const std::vector<std::string>& texts) {
  std::string body;
  for (const std::string& text : texts) {
    std::string escaped;
    for (const char c : text)
      escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    body += "<w:p><w:r><w:t xml:space=\"preserve\">" + escaped + "</w:t></w:r></w:p>";
  }
  return body;
}

void WriteTemplate(const std::string& file, const std::vector<std::string>& texts) {
  fs::create_directories(fs::path(file).parent_path());
  std::ofstream(file, std::ios::binary)
      << MakeDocx({{"word/document.xml", DocumentXml(Paragraphs(texts))}});
}

// The text of a PDF as pdftotext reads it.
std::string PdfText(const std::string& pdf, const TScratchFolder& folder) {
  // Gives each call its own file name, also when calls overlap.
  static std::atomic<int> files{0};
  const std::string file = folder.File("answer-" + std::to_string(++files) + ".pdf");
  std::ofstream(file, std::ios::binary) << pdf;
  if (std::system(("pdftotext " + Quote(file) + " " + Quote(file + ".txt")).c_str()) != 0)
    return "";
  return ReadFile(file + ".txt");
}

// The text of a .docx answer: its body and then each text box.
std::string DocxText(const std::string& docx, const TScratchFolder& folder) {
  static std::atomic<int> files{0};
  const std::string file = folder.File("answer-" + std::to_string(++files) + ".docx");
  std::ofstream(file, std::ios::binary) << docx;
  std::string text;
  for (const std::string& story : Stories(file))
    text += story;
  return text;
}

// The templates of the tests: letters, the example invoice with a form whose queries take
// :InvoiceNo, a report whose query runs as long as :N asks, and a link that leads out.
class Templates {
 public:
  // The order matters: the first WriteTemplate creates the folder that the link and the copy go
  // into, and Database has to be set before the first SaveForm, which passes it on.
  Templates() {
    WriteTemplate(Dir() + "/letter.docx", {"Dear <#Name>,", "your number is <#Number>."});
    WriteTemplate(Dir() + "/sub/note.docx", {"Note for <#Name>"});
    WriteTemplate(FFolder.File("outside.docx"), {"outside"});
    // The target lies beside the templates folder, not in it, so the service is expected to
    // neither list nor serve it.
    fs::create_symlink(FFolder.File("outside.docx"), Dir() + "/out.docx");
    Database = MakeShopDatabase(FFolder);
    fs::copy_file(std::string(MERIVO_SOURCE_DIR) + "/examples/invoice/invoice.docx",
                  Dir() + "/invoice.docx");
    SaveForm("invoice", {"--dataset",
                         "CUSTOMER=SELECT * FROM customers WHERE id = "
                         "(SELECT customer_id FROM invoices WHERE id = :InvoiceNo)",
                         "--dataset",
                         "ITEMS=SELECT description, qty, price, qty * price AS amount FROM items "
                         "WHERE invoice_id = :InvoiceNo ORDER BY position"});
    WriteTemplate(Dir() + "/marks.docx", {"Hello [[Name]]"});
    SaveForm("marks", {"--prefix", "[[", "--postfix", "]]"});
    WriteTemplate(Dir() + "/slow.docx", {"Counted <#SLOW.N>"});
    SaveForm("slow", {"--dataset", std::string("SLOW=") + kSlowQuery});
    // The second line is sent as a token in one test and refused, so only the first line counts.
    std::ofstream(FFolder.File("token")) << kToken << "\nnot the token\n";
  }
  std::string Dir() const { return FFolder.File("templates"); }
  std::string File(const std::string& name) const { return FFolder.File(name); }
  const TScratchFolder& Folder() const { return FFolder; }
  std::string Database;

 private:
  // Lets the render command write the form beside its template. The given options go between the
  // fixed ones: for marks the command is render marks.docx --db Database --prefix [[ --postfix ]]
  // --save-form marks.form. An ASSERT needs a function that returns nothing, and when it fails it
  // leaves just this one, not the constructor.
  void SaveForm(const std::string& name, std::vector<std::string> args) {
    args.insert(args.begin(), {"render", Dir() + "/" + name + ".docx", "--db", Database});
    args.insert(args.end(), {"--save-form", Dir() + "/" + name + ".form"});
    const TRun run = Merivo(args, FFolder);
    ASSERT_EQ(run.Status, 0) << run.Err;
  }
  TScratchFolder FFolder;
};

// Parses with exceptions turned off: a body that is not JSON gives a discarded value instead of a
// parse error thrown here.
json Error(const THttpAnswer& answer) {
  EXPECT_EQ(answer.Headers.at("content-type"), "application/json") << answer.Body;
  return json::parse(answer.Body, nullptr, false);
}

// One service for most tests: a token, a small body limit and two LibreOffice processes.
class Service : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FTemplates = new Templates();
    FService =
        new TServiceProcess({"--templates", FTemplates->Dir(), "--db", FTemplates->Database,
                             "--token-file", FTemplates->File("token"), "--max-body", "4096"});
  }
  // The process goes first, while the folder it serves still exists.
  static void TearDownTestSuite() {
    delete FService;
    delete FTemplates;
  }
  // Static, so that threads can call it without the fixture object.
  static THttpAnswer Post(const std::string& path, const std::string& body) {
    return Http("POST", FService->Url() + path, body, {kBearer});
  }
  static THttpAnswer Get(const std::string& path) {
    return Http("GET", FService->Url() + path, "", {kBearer});
  }
  static Templates* FTemplates;
  static TServiceProcess* FService;
};
Templates* Service::FTemplates = nullptr;
TServiceProcess* Service::FService = nullptr;

TEST_F(Service, LetterAsDocxAndPdf) {
  const std::string body = R"({"Name": "Ada Lovelace", "Number": 1815, "Unused": null})";
  const THttpAnswer docx = Post("/v1/render/letter", body);
  ASSERT_EQ(docx.Status, 200) << docx.Body;
  EXPECT_EQ(docx.Headers.at("content-type"),
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
  EXPECT_EQ(docx.Headers.at("x-merivo-unfilled"), "0");
  EXPECT_EQ(docx.Headers.at("x-merivo-problems"), "0");
  EXPECT_EQ(DocxText(docx.Body, FTemplates->Folder()),
            "Dear Ada Lovelace,\ryour number is 1815.\r");

  ASSERT_TRUE(FService->WaitReady(120));
  const THttpAnswer pdf = Post("/v1/render/letter.docx?format=pdf", body);
  ASSERT_EQ(pdf.Status, 200) << pdf.Body;
  EXPECT_EQ(pdf.Headers.at("content-type"), "application/pdf");
  const std::string text = PdfText(pdf.Body, FTemplates->Folder());
  EXPECT_NE(text.find("Dear Ada Lovelace,"), std::string::npos) << text;
  const THttpAnswer odt = Post("/v1/render/sub/note?format=odt", body);
  ASSERT_EQ(odt.Status, 200) << odt.Body;
  // An OpenDocument package starts with its media type uncompressed, so it can be found in the raw
  // bytes.
  EXPECT_NE(odt.Body.find("application/vnd.oasis.opendocument.text"), std::string::npos);
}

TEST_F(Service, FormQueriesTakeTheirParametersFromTheRequest) {
  for (const auto& [number, customer, item] :
       {std::tuple{1001, "Nordlys Bakery AS", "Rye flour, 25 kg sack"},
        std::tuple{1002, "Café Aurora", "Espresso beans, 5 kg"}}) {
    const THttpAnswer answer =
        Post("/v1/render/invoice", json{{"InvoiceNo", number}, {"Company", "ACME"}}.dump());
    ASSERT_EQ(answer.Status, 200) << answer.Body;
    const std::string text = DocxText(answer.Body, FTemplates->Folder());
    EXPECT_NE(text.find(customer), std::string::npos) << text;
    EXPECT_NE(text.find(item), std::string::npos) << text;
    EXPECT_NE(text.find("Invoice " + std::to_string(number)), std::string::npos) << text;
  }
}

TEST_F(Service, ListsAndInspectsTheTemplatesInItsFolderOnly) {
  const THttpAnswer list = Get("/v1/templates");
  ASSERT_EQ(list.Status, 200);
  // Names come without the ending and with their subfolder; the link out is not among them.
  EXPECT_EQ(json::parse(list.Body), json({"invoice", "letter", "marks", "slow", "sub/note"}));
  const THttpAnswer inspection = Get("/v1/templates/letter");
  ASSERT_EQ(inspection.Status, 200) << inspection.Body;
  EXPECT_NE(inspection.Body.find("Name"), std::string::npos) << inspection.Body;
  EXPECT_TRUE(json::parse(inspection.Body).contains("stories"));
  EXPECT_EQ(Get("/v1/templates/out").Status, 404);
  // A template's form gives its marks, to the inspection and to its reports.
  const json marks = json::parse(Get("/v1/templates/marks.docx").Body);
  EXPECT_NE(marks.dump().find("Name"), std::string::npos) << marks.dump();
  const THttpAnswer report = Post("/v1/render/marks", R"({"Name": "Ada"})");
  ASSERT_EQ(report.Status, 200) << report.Body;
  EXPECT_EQ(DocxText(report.Body, FTemplates->Folder()), "Hello Ada\r");
}

TEST_F(Service, EveryErrorHasItsStatus) {
  struct TCase {
    std::string Path;
    std::string Body;
    long Status;
  };
  // The 404 paths include roundabout spellings of templates that exist, such as sub%2Fnote, so
  // neither dots nor an encoded slash may lead to a template. 5000 blanks exceed the limit of
  // 4096, and the strict request fails because Number has no value.
  const std::vector<TCase> cases = {
      {"/v1/render/letter?format=html", "{}", 400},
      {"/v1/render/letter?strict=yes", "{}", 400},
      {"/v1/render/nothing", "{}", 404},
      {"/v1/render/..%2Fletter", "{}", 404},
      {"/v1/render/../templates/letter", "{}", 404},
      {"/v1/render/sub%2Fnote", "{}", 404},
      {"/v1/render/sub/../letter", "{}", 404},
      {"/v1/render//etc/passwd", "{}", 404},
      {"/v1/render/out", "{}", 404},
      {"/v1/render/letter", std::string(5000, ' '), 413},
      {"/v1/render/letter?strict=1", R"({"Name": "Ada"})", 422},
      {"/v1/render/invoice", R"({"InvoiceNo": "no such"})", 500},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path + " " + c.Body.substr(0, 40));
    const THttpAnswer answer = Post(c.Path, c.Body);
    EXPECT_EQ(answer.Status, c.Status) << answer.Body;
    const json error = Error(answer);
    EXPECT_TRUE(error["error"].is_string()) << answer.Body;
  }
  // A body the JSON reader cannot use is told with its line and column.
  const std::string deep = std::string(1100, '[') + std::string(1100, ']');
  for (const auto& [body, message] : std::vector<std::pair<std::string, std::string>>{
           {"{\"Name\": ", "line 1, column 10: syntax error while parsing value"},
           {"{\"a\": [1, 2}", "line 1, column 12: syntax error while parsing array"},
           {"[1, 2]", "line 1, column 1: the top level is not an object"},
           {"{\"a\": " + deep + "}", "line 1, column 1006: nested too deep"},
           {"{\"a\":\n\"b\xC3\"}", "line 2, column 4: invalid UTF-8"},
       }) {
    SCOPED_TRACE(message);
    const THttpAnswer answer = Post("/v1/render/letter", body);
    EXPECT_EQ(answer.Status, 400) << answer.Body;
    const std::string error = Error(answer)["error"];
    // rfind from position 0 tests for a prefix, so further detail may follow the message.
    EXPECT_EQ(error.rfind("request body: " + message, 0), 0u) << error;
  }
  // The tags left are named.
  const json strict = Error(Post("/v1/render/letter?strict=1", R"({"Name": "Ada"})"));
  EXPECT_EQ(strict["unfilled"], json({"<#Number>"}));
  // A body far over the limit is not read: the answer comes, and the connection closes.
  const THttpAnswer huge = Post("/v1/render/letter", std::string(64 << 10, ' '));
  EXPECT_EQ(huge.Status, 413);
  EXPECT_EQ(huge.Headers.at("connection"), "close");
}

TEST_F(Service, TokenGuardsAllButHealthAndReadiness) {
  const std::string url = FService->Url();
  EXPECT_EQ(Http("GET", url + "/healthz").Status, 200);
  // The service may still be getting ready, so only a demand for the token is ruled out.
  EXPECT_NE(Http("GET", url + "/readyz").Status, 401);
  // No header, a wrong token, the right one with a character too many, the right one under another
  // scheme, and the second line of the token file.
  for (const std::vector<std::string>& headers : {std::vector<std::string>{},
                                                  {"Authorization: Bearer wrong"},
                                                  {"Authorization: Bearer " + kToken + "x"},
                                                  {"Authorization: Basic " + kToken},
                                                  {"Authorization: Bearer not the token"}}) {
    for (const char* path : {"/v1/templates", "/v1/templates/letter", "/metrics"}) {
      THttpAnswer answer = Http("GET", url + path, "", headers);
      EXPECT_EQ(answer.Status, 401) << path;
      EXPECT_EQ(answer.Headers["www-authenticate"], "Bearer");
    }
    EXPECT_EQ(Http("POST", url + "/v1/render/letter", "{}", headers).Status, 401);
  }
  // The header name and the scheme are matched without regard to case; the token is given as it
  // stands.
  EXPECT_EQ(Http("GET", url + "/v1/templates", "", {"authorization: bearer " + kToken}).Status,
            200);
  // The log tells each request without its body or the token.
  Post("/v1/render/letter", R"({"Name": "Secret body value"})");
  EXPECT_TRUE(FService->WaitLog("POST /v1/render/letter 200 ", 30)) << FService->Log();
  const std::string log = FService->Log();
  EXPECT_EQ(log.find("Secret body value"), std::string::npos);
  EXPECT_EQ(log.find(kToken), std::string::npos);
  const std::string metrics = Get("/metrics").Body;
  // Five header sets with four requests each give 20 refusals in this test alone.
  EXPECT_GE(Metric(metrics, "merivo_requests_total{status=\"401\",format=\"\"}"), 16) << metrics;
  EXPECT_GE(Metric(metrics, "merivo_request_seconds_count"), 1);
  EXPECT_EQ(Metric(metrics, "merivo_workers_busy"), 0);
}

TEST_F(Service, SixteenClientsAtOnceEachGetTheirOwnDocument) {
  ASSERT_TRUE(FService->WaitReady(120));
  std::vector<std::future<THttpAnswer>> answers;
  for (int i = 0; i < 16; ++i) {
    // The async policy forces a thread per request; the default one may put the call off until get
    // and so run them one by one. Every fourth request wants a PDF, which makes four conversions
    // for two LibreOffice processes.
    answers.push_back(std::async(std::launch::async, [i] {
      return Post(std::string("/v1/render/letter") + (i % 4 == 0 ? "?format=pdf" : ""),
                  json{{"Name", "Client " + std::to_string(i)}, {"Number", i}}.dump());
    }));
  }
  for (int i = 0; i < 16; ++i) {
    const THttpAnswer answer = answers[i].get();
    ASSERT_EQ(answer.Status, 200) << answer.Body;
    const std::string text = i % 4 == 0 ? PdfText(answer.Body, FTemplates->Folder())
                                        : DocxText(answer.Body, FTemplates->Folder());
    // The comma keeps Client 1 from being found in the answer for Client 12.
    EXPECT_NE(text.find("Dear Client " + std::to_string(i) + ","), std::string::npos) << text;
  }
}

TEST_F(Service, KilledLibreOfficeIsReplacedWithoutAFailedRequest) {
  ASSERT_TRUE(FService->WaitReady(120));
  const std::vector<pid_t> offices = wordproc::test::OfficesMentioning(FService->TempFolder());
  ASSERT_EQ(offices.size(), 2u);
  // The service is shared with other tests, so the counter is compared with its value before the
  // kill.
  const double before = Metric(Get("/metrics").Body, "merivo_office_restarts_total");
  ::kill(offices[0], SIGKILL);
  for (int i = 0; i < 4; ++i) {
    const THttpAnswer answer = Post("/v1/render/letter?format=pdf", R"({"Name": "Again"})");
    ASSERT_EQ(answer.Status, 200) << answer.Body;
  }
  // The pool sees the end of the one killed, whichever got the requests.
  double after = before;
  // At most 600 waits of 50 ms, about 30 seconds; the loop ends as soon as the counter moves.
  for (int i = 0; i < 600 && after == before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    after = Metric(Get("/metrics").Body, "merivo_office_restarts_total");
  }
  EXPECT_EQ(after, before + 1);
  // The replacement starts beside the other, which answers meanwhile.
  std::vector<pid_t> now = wordproc::test::OfficesMentioning(FService->TempFolder());
  for (int i = 0; i < 1200 && now.size() != 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    now = wordproc::test::OfficesMentioning(FService->TempFolder());
  }
  EXPECT_EQ(now.size(), 2u);
}

// Waits until the service makes n reports at once.
bool WaitBusy(const TServiceProcess& service, int n, const std::vector<std::string>& headers) {
  // Gives up after 600 rounds, about 30 seconds plus the time of the requests, and then returns
  // false, so callers assert on it.
  for (int i = 0; i < 600; ++i) {
    if (Metric(Http("GET", service.Url() + "/metrics", "", headers).Body, "merivo_workers_busy") >=
        n)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(ServiceLimits, BusyServiceAnswers503AndALongReport504) {
  Templates templates;
  // One worker and no queue: a second report has nowhere to wait and is refused at once.
  TServiceProcess service({"--templates", templates.Dir(), "--db", templates.Database, "--workers",
                           "1", "--queue", "0", "--request-time-limit", "2", "--office-workers",
                           "1"});
  // A query that would run for hours holds the one worker until the time limit stops it.
  auto slow = std::async(std::launch::async, [&] {
    return Http("POST", service.Url() + "/v1/render/slow", R"({"N": 100000000000})");
  });
  // Without this wait the letter could get the worker first and be answered 200.
  ASSERT_TRUE(WaitBusy(service, 1, {}));
  THttpAnswer busy = Http("POST", service.Url() + "/v1/render/letter", "{}");
  EXPECT_EQ(busy.Status, 503) << busy.Body;
  EXPECT_EQ(busy.Headers["retry-after"], "1");
  // get waits for the 504, after which the worker is free for the letter that follows.
  const THttpAnswer late = slow.get();
  EXPECT_EQ(late.Status, 504) << late.Body;
  EXPECT_EQ(Http("POST", service.Url() + "/v1/render/letter", "{}").Status, 200);
  EXPECT_EQ(service.Stop(SIGTERM), 0);
}

// The body's objects and arrays are datasets with their details, and without a database the
// data pool's SQL runs on their tables; a form without a database gives its options.
TEST(ServiceData, NestedOrderGoesThroughRepetitionsTablesAndThePool) {
  Templates templates;
  // The same LINES are used in three ways: nested repetitions in a paragraph, table rows, and SQL
  // in the pool, where the table is called lines.
  SaveTemplate(
      TTestDocument()
          .Text("Dear <#CUSTOMER.NAME>, order <#ORDER.NO> of <#Date:d mmmm yyyy>:")
          .Text("<#each:LINES><#LINES.ITEM> x<#LINES.QTY> (<#each:OPTIONS><#OPTIONS.NAME>;"
                "<#end:OPTIONS>) <#end:LINES>")
          .Table({{"Item", "Qty", "Price"},
                  {"<#table:LINES>", "", ""},
                  {"ITEM", "QTY", "PRICE:#,##0.00"}})
          .Text("<DataPool><DS:T>SELECT SUM(qty * price) AS S, COUNT(*) AS N FROM lines</DS>"
                "</DataPool>")
          .Text("Total <#T.S:#,##0.00> in <#T.N> lines, <#Unknown>"),
      templates.Dir() + "/order.docx");
  // No --db here: the form brings the locale but no database, which lets the pool query the tables
  // made from the request.
  const TRun saved = Merivo({"render", templates.Dir() + "/order.docx", "--locale", "de-DE",
                             "--save-form", templates.Dir() + "/order.form"},
                            templates.Folder());
  ASSERT_EQ(saved.Status, 0) << saved.Err;
  TServiceProcess service({"--templates", templates.Dir(), "--office-workers", "1"});
  // The keys are in small letters and the tags in capitals, and they still meet. LINES is reached
  // by its own name although it lies inside order.
  const std::string body = R"({
    "Date": "2026-03-01", "customer": {"name": "Ada Åström"},
    "order": {"no": 7, "lines": [
      {"item": "Pen", "qty": 2, "price": 1234.5, "options": [{"name": "blue"}, {"name": "gift"}]},
      {"item": "Ink", "qty": 1, "price": 4, "options": []},
      {"item": "Nib", "qty": 10, "price": 0.25, "options": [{"name": "fine"}]}]},
    "x.y": 1
  })";
  const THttpAnswer answer = Http("POST", service.Url() + "/v1/render/order", body);
  ASSERT_EQ(answer.Status, 200) << answer.Body;
  // The pool's sum is 2 * 1234.5 + 1 * 4 + 10 * 0.25 = 2475.5, written 2.475,50 in de-DE. Ink has
  // an empty list of options, so its brackets stay empty. In the table \a ends a cell and a second
  // one the row, and the row with the table mark is gone.
  EXPECT_EQ(DocxText(answer.Body, templates.Folder()),
            "Dear Ada Åström, order 7 of 1 März 2026:\r"
            "Pen x2 (blue;gift;) Ink x1 () Nib x10 (fine;) \r"
            "Item\aQty\aPrice\a\a"
            "Pen\a2\a1.234,50\a\a"
            "Ink\a1\a4,00\a\a"
            "Nib\a10\a0,25\a\a\r"
            "Total 2.475,50 in 3 lines, <#Unknown>\r");
  // The key no tag can name is left out, a problem of the report; the tag nothing filled is
  // named.
  EXPECT_EQ(answer.Headers.at("x-merivo-problems"), "1");
  const json strict = Error(Http("POST", service.Url() + "/v1/render/order?strict=1", body));
  EXPECT_EQ(strict["unfilled"], json({"<#Unknown>"}));
  ASSERT_EQ(strict["problems"].size(), 1u) << strict.dump();
  EXPECT_NE(strict["problems"][0].get<std::string>().find("request body: line 7: the key \"x.y\""),
            std::string::npos)
      << strict.dump();
  // Without data the pool has no database to run on, and says so.
  const THttpAnswer empty = Http("POST", service.Url() + "/v1/render/order", "");
  EXPECT_EQ(empty.Status, 500) << empty.Body;
  EXPECT_EQ(Error(empty)["error"], "pool entry \"T\": no database to run it on");
}

TEST(ServiceLimits, FormWithoutTheServicesDatabaseFailsOnlyItsOwnRequests) {
  Templates templates;
  // Starts without --db although invoice.form has queries: the lack shows when that template is
  // asked for, not at the start.
  TServiceProcess service({"--templates", templates.Dir(), "--office-workers", "1"});
  const THttpAnswer answer = Http("POST", service.Url() + "/v1/render/invoice", "{}");
  EXPECT_EQ(answer.Status, 500);
  const std::string error = Error(answer)["error"];
  EXPECT_NE(error.find("invoice.form"), std::string::npos) << error;
  EXPECT_NE(error.find("--db"), std::string::npos) << error;
  EXPECT_EQ(error.find(templates.Dir()), std::string::npos) << error;
  EXPECT_EQ(Http("POST", service.Url() + "/v1/render/letter", "{}").Status, 200);
}

TEST(ServiceLimits, LocaleWritesNumbersAsItDoes) {
  Templates templates;
  WriteTemplate(templates.Dir() + "/amount.docx", {"Total <#Amount:#,##0.00>"});
  TServiceProcess service(
      {"--templates", templates.Dir(), "--office-workers", "1", "--locale", "de-DE"});
  const THttpAnswer answer =
      Http("POST", service.Url() + "/v1/render/amount", R"({"Amount": 1234.5})");
  ASSERT_EQ(answer.Status, 200) << answer.Body;
  // The comma and dot of the format are placeholders; de-DE writes 1234.5 with a dot for thousands
  // and a comma for decimals.
  EXPECT_EQ(DocxText(answer.Body, templates.Folder()), "Total 1.234,50\r");
  const TRun unknown = Merivo({"serve", "--templates", templates.Dir(), "--locale", "xx-nowhere"},
                              templates.Folder());
  EXPECT_EQ(unknown.Status, 2);
  EXPECT_NE(unknown.Err.find("xx-nowhere"), std::string::npos) << unknown.Err;
}

TEST(ServiceLimits, ReachableAddressNeedsAToken) {
  Templates templates;
  const TRun run = Merivo({"serve", "--templates", templates.Dir(), "--listen", "0.0.0.0:0"},
                          templates.Folder());
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("--token-file"), std::string::npos) << run.Err;
  const TRun missing = Merivo({"serve", "--templates", templates.File("none")}, templates.Folder());
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Err.find(templates.File("none")), std::string::npos) << missing.Err;
}

TEST(ServiceStop, SigtermAnswersTheRequestsInFlightAndLeavesNothing) {
  Templates templates;
  // Two workers for four requests leave two waiting, and those too are to be answered after the
  // signal.
  TServiceProcess service({"--templates", templates.Dir(), "--db", templates.Database, "--workers",
                           "2", "--office-workers", "1"});
  ASSERT_TRUE(service.WaitReady(120));
  std::vector<std::future<THttpAnswer>> answers;
  for (int i = 0; i < 4; ++i) {
    answers.push_back(std::async(std::launch::async, [&, i] {
      // One answer is a PDF, so LibreOffice has to live on until that report is done.
      return Http("POST", service.Url() + "/v1/render/slow" + (i == 0 ? "?format=pdf" : ""),
                  R"({"N": 3000000})");
    }));
  }
  ASSERT_TRUE(WaitBusy(service, 2, {}));
  // Taken before the stop: a list that is empty afterwards proves something only if there was a
  // process before.
  const std::vector<pid_t> offices = wordproc::test::OfficesMentioning(service.TempFolder());
  EXPECT_EQ(service.Stop(SIGTERM), 0) << service.Log();
  for (std::future<THttpAnswer>& answer : answers) {
    const THttpAnswer done = answer.get();
    EXPECT_EQ(done.Status, 200) << done.Body;
  }
  EXPECT_EQ(offices.size(), 1u);
  EXPECT_EQ(wordproc::test::OfficesMentioning(service.TempFolder()), std::vector<pid_t>{});
  EXPECT_EQ(wordproc::test::Listing(service.TempFolder()), std::vector<std::string>{});
}

TEST(ServiceStop, KilledServiceTakesLibreOfficeAlongAndTheNextRemovesItsFolders) {
  Templates templates;
  const std::vector<std::string> args = {"--templates", templates.Dir(), "--office-workers", "1"};
  TServiceProcess killed(args);
  ASSERT_TRUE(killed.WaitReady(120));
  const std::string temp = killed.TempFolder();
  const std::string mark = "merivo-" + std::to_string(killed.Pid()) + "-";
  ASSERT_EQ(wordproc::test::OfficesMentioning(temp).size(), 1u);
  // SIGKILL cannot be caught, so the service has no chance to clean up.
  killed.Stop(SIGKILL);
  std::vector<pid_t> left = wordproc::test::OfficesMentioning(temp);
  // LibreOffice may end a little after the service; up to about 10 seconds are allowed.
  for (int i = 0; i < 200 && !left.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    left = wordproc::test::OfficesMentioning(temp);
  }
  EXPECT_EQ(left, std::vector<pid_t>{});
  // Something has to be left here, or the search below would pass without a clean-up.
  ASSERT_FALSE(wordproc::test::Listing(temp).empty());
  TServiceProcess next(args, temp);
  // The next service may have folders of its own in there, so just names that begin with the
  // killed one's process id are ruled out.
  for (const std::string& name : wordproc::test::Listing(temp))
    EXPECT_NE(name.rfind(mark, 0), 0u) << name;
  EXPECT_EQ(next.Stop(SIGTERM), 0);
}

}  // namespace
}  // namespace merivo::test
