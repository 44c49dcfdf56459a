// Pictures from files and BLOB fields that a hostile or unlucky run meets: a file swapped
// for a link while it is read, resolutions and sizes no page holds, a BLOB beyond the
// limit. Each case checks the report and that nothing else changed: the other files, the
// temporary folder.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <thread>

#include "CommandRun.h"
#include "DocxTestSupport.h"
#include "merivo/support/SavedTemplate.h"
#include "support/TestImages.h"

namespace merivo::test {
namespace {

namespace fs = std::filesystem;
using wordproc::test::Listing;
using wordproc::test::Parts;

class ImageFiles : public ::testing::Test {
 protected:
  ImageFiles() {
    for (const std::string& folder : {Tmp, Out, Allowed})
      fs::create_directory(folder);
  }
  TRun Run(const std::vector<std::string>& args) const {
    return Merivo(args, Folder, "/dev/null", "TMPDIR=" + Quote(Tmp));
  }
  // The images of a report's media parts.
  static std::vector<std::string> Media(const std::string& report) {
    std::vector<std::string> media;
    for (const auto& [name, bytes] : Parts(ReadFile(report))) {
      if (name.rfind("word/media/", 0) == 0)
        media.push_back(bytes);
    }
    return media;
  }

  TScratchFolder Folder;
  std::string Tmp = Folder.File("tmp");
  std::string Out = Folder.File("out");
  std::string Allowed = Folder.File("allowed");
  std::string Template = Allowed + "/letter.docx";
};

// A thread swaps the picture the template names between a file of the allowed folder and
// a link to a file outside it while the reports are made: each picture is opened once,
// beneath its folder, so the file outside never gets into a report, however the swaps fall.
TEST_F(ImageFiles, PictureSwappedForALinkThatLeadsOutsideIsNeverEmbedded) {
  const std::string inside = MakePng(4, 4);
  const std::string secret = MakePng(6, 6);
  const std::string real = Allowed + "/real.png";
  const std::string image = Allowed + "/img.png";
  WriteBytes(real, inside);
  WriteBytes(Folder.File("secret.png"), secret);
  fs::create_hard_link(real, image);
  TTestDocument document;
  for (int i = 0; i < 300; ++i)
    document.Text("<#image:Img>");
  SaveTemplate(document, Template);

  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const std::string file = Allowed + "/file.tmp";
    const std::string link = Allowed + "/link.tmp";
    while (!stop) {
      ::link(real.c_str(), file.c_str());
      std::rename(file.c_str(), image.c_str());
      ::symlink(Folder.File("secret.png").c_str(), link.c_str());
      std::rename(link.c_str(), image.c_str());
    }
  });
  const int runs = 5;
  size_t shown = 0;
  size_t leaked = 0;
  for (int run = 0; run < runs; ++run) {
    const std::string report = Out + "/" + std::to_string(run) + ".docx";
    const TRun made = Run({"render", Template, "-o", report, "--set", "Img=img.png"});
    EXPECT_EQ(made.Status, 0) << made.Err;
    for (const std::string& image : Media(report)) {
      shown += image == inside;
      leaked += image == secret;
    }
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(leaked, 0u);
  EXPECT_GT(shown, 0u);
  EXPECT_EQ(ReadFile(Folder.File("secret.png")), secret);
  EXPECT_EQ(Listing(Out).size(), size_t(runs));
  EXPECT_EQ(Listing(Allowed), (std::vector<std::string>{"img.png", "letter.docx", "real.png"}));
  EXPECT_EQ(Listing(Tmp), std::vector<std::string>{});
}

// Resolutions no printer has count as 96 dpi, and no picture is larger than 22 inches a
// side; the report opens in LibreOffice.
TEST_F(ImageFiles, PictureSizesStayOnThePage) {
  WriteBytes(Allowed + "/low.png", MakePngPerMetre(4, 4, 10));          // 0.25 dpi
  WriteBytes(Allowed + "/high.png", MakePngPerMetre(4, 4, 4'000'000));  // 101,600 dpi
  WriteBytes(Allowed + "/tall.png", MakePng(2, 100'000));               // 1,042 inches
  SaveTemplate(TTestDocument().Text("<#image:Low>").Text("<#image:High>").Text("<#image:Tall>"),
               Template);
  const std::vector<std::string> values = {"--set",         "Low=low.png", "--set",
                                           "High=high.png", "--set",       "Tall=tall.png"};
  for (const char* name : {"report.docx", "report.pdf"}) {
    std::vector<std::string> args = {"render", Template, "-o", Out + "/" + name, "--strict"};
    args.insert(args.end(), values.begin(), values.end());
    const TRun run = Run(args);
    ASSERT_EQ(run.Status, 0) << run.Err;
  }
  const std::string xml = Parts(ReadFile(Out + "/report.docx"))["word/document.xml"];
  const std::regex extent("<wp:extent cx=\"(-?[0-9]+)\" cy=\"(-?[0-9]+)\"/>");
  std::vector<std::pair<int64_t, int64_t>> sizes;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), extent); it != std::sregex_iterator();
       ++it)
    sizes.emplace_back(std::stoll((*it)[1]), std::stoll((*it)[2]));
  const int64_t fourPixelsAt96 = 4 * 9525;
  const int64_t inches22 = 22 * 914400;
  ASSERT_EQ(sizes.size(), 3u) << xml;
  EXPECT_EQ(sizes[0], std::make_pair(fourPixelsAt96, fourPixelsAt96));
  EXPECT_EQ(sizes[1], std::make_pair(fourPixelsAt96, fourPixelsAt96));
  EXPECT_EQ(sizes[2], std::make_pair(int64_t(402), inches22));
  EXPECT_EQ(Listing(Out), (std::vector<std::string>{"report.docx", "report.pdf"}));
  EXPECT_EQ(Listing(Tmp), std::vector<std::string>{});
}

// A BLOB beyond the limit of 256 MB is a problem of the run that names its field, as a
// file that large is; the tag stays and the report is made.
TEST_F(ImageFiles, BlobBeyondTheLimitIsAProblemNamingItsField) {
  const std::string database = Folder.File("photos.db");
  std::string photo = MakePng(4, 4);
  photo.resize((size_t(256) << 20) + 1);
  sqlite3* db = nullptr;
  sqlite3_open(database.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE p(photo BLOB)", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO p VALUES (?)", -1, &insert, nullptr);
  sqlite3_bind_blob64(insert, 1, photo.data(), photo.size(), SQLITE_STATIC);
  ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
  sqlite3_finalize(insert);
  sqlite3_close(db);
  photo.clear();
  SaveTemplate(TTestDocument().Text("Photo: <#image:P.PHOTO>"), Template);

  const TRun run = Run({"render", Template, "-o", Out + "/report.docx", "--db", database,
                        "--dataset", "P=SELECT photo FROM p"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("merivo: warning: image field P.photo is larger than 256 MB in body: "
                         "\"<#image:P.PHOTO>\"\n"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("1 problem"), std::string::npos) << run.Err;
  EXPECT_EQ(Stories(Out + "/report.docx")[0], "Photo: <#image:P.PHOTO>\r");
  EXPECT_TRUE(Media(Out + "/report.docx").empty());
  EXPECT_EQ(Listing(Out), std::vector<std::string>{"report.docx"});
  EXPECT_EQ(Listing(Tmp), std::vector<std::string>{});
}

}  // namespace
}  // namespace merivo::test
