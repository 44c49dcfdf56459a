/*
 * Writes trees of components to JSON form files, reads them back, and checks the result, the
 * file's text and the failures. The small classes list their properties in DefineProperties, and
 * that list supplies both what is written and what is set on reading. The fixture registers two
 * classes and two event handlers, which outlast a test and must be removed again. Build fills a
 * report with references in both directions, and several tests write it and then reread or damage
 * the file. To show that a failure changed nothing, the file text before and after is compared.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include <merivo/framework/FormFiles.h>
#include <merivo/framework/TypInfo.h>

namespace merivo {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Small classes with one published property of every kind.

class TPart;

class TTask : public TCollectionItem {
 public:
  explicit TTask(TCollection* collection) : TCollectionItem(collection) {}
  std::string ClassName() const override { return "TTask"; }
  void DefineProperties(TPropertyList& props) override {
    TCollectionItem::DefineProperties(props);
    props.AddString(
        "Title", [this] { return Title; }, [this](const std::string& v) { Title = v; });
    // A reference is handed over as the member itself, without a getter and setter. It goes into
    // the file as the component's name, or as null when the pointer is null.
    props.AddComponent("Owner", Owner);
  }
  std::string Title;
  TPart* Owner = nullptr;
};

class TTasks : public TCollection {
 public:
  // Add() makes its items through this factory, which is what makes the casts from its result to
  // TTask* valid.
  TTasks() : TCollection("TTask", [](TCollection* c) { return new TTask(c); }) {}
  // The cast is unchecked and relies on the factory above making nothing but TTask items.
  TTask* Task(int index) const { return static_cast<TTask*>(Items(index)); }
};

// A plain nested object: it has no name or entry of its own in the file, and its properties appear
// inside the owner's property. Errors therefore name them by path, as in "Style.Bold".
class TStyle : public TPersistent {
 public:
  std::string ClassName() const override { return "TStyle"; }
  void DefineProperties(TPropertyList& props) override {
    props.AddString(
        "Font", [this] { return Font; }, [this](const std::string& v) { Font = v; });
    props.AddBoolean(
        "Bold", [this] { return Bold; }, [this](bool v) { Bold = v; });
  }
  std::string Font = "Arial";
  bool Bold = false;
};

using TClickEvent = TEvent<void(TComponent*)>;

class TPart : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TPart"; }
  void DefineProperties(TPropertyList& props) override {
    TComponent::DefineProperties(props);
    props.AddString(
        "Caption", [this] { return Caption; }, [this](const std::string& v) { Caption = v; });
    props.AddBoolean(
        "Enabled", [this] { return Enabled; }, [this](bool v) { Enabled = v; });
    props.AddInteger(
        "Size", [this] { return Size; },
        [this](int64_t v) {
          if (v < 0)
            throw Exception("Size must not be negative");
          Size = v;
        });
    // The position of a name in the list is its bit number: opTop is bit 0, opLeft bit 1, opWide
    // bit 2. So 0b101 is written as ["opTop", "opWide"], and reordering the names would change
    // what stored masks mean.
    props.AddSet(
        "Options", {"opTop", "opLeft", "opWide"}, [this] { return Options; },
        [this](uint64_t v) { Options = v; });
    // Objects have a getter only. The part owns them as members, so reading fills them in place
    // and cannot put another object there.
    props.AddObject("Lines", [this] { return &Lines; });
    props.AddObject("Tasks", [this] { return &Tasks; });
    props.AddObject("Style", [this] { return &Style; });
    // Covers an object property that has no object, which is written as null and has to be
    // accepted again on reading.
    props.AddObject("Spare", [] { return nullptr; });
    // Partner accepts only a TPart, while Anything takes whatever component it is given, a leaf or
    // the report itself. The pair lets a test tell an unknown name from a known component of the
    // wrong class.
    props.AddComponent("Partner", Partner);
    props.AddComponent("Anything", Anything);
    props.AddEvent("OnClick", OnClick);
  }
  std::string Caption;
  bool Enabled = true;
  int64_t Size = 0;
  uint64_t Options = 0;
  TStringList Lines;
  TTasks Tasks;
  TStyle Style;
  TPart* Partner = nullptr;
  TComponent* Anything = nullptr;
  TClickEvent OnClick;
};

// Publishes nothing of its own, so its entry has an empty properties object. It also serves as the
// component that a TPart reference must refuse.
class TLeaf : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TLeaf"; }
};

// The root of the form. It is not registered, because reading fills an instance the caller has
// already made; only the components below it need a factory.
class TReport : public TDataModule {
 public:
  using TDataModule::TDataModule;
  std::string ClassName() const override { return "TReport"; }
  void DefineProperties(TPropertyList& props) override {
    TDataModule::DefineProperties(props);
    props.AddString(
        "Title", [this] { return Title; }, [this](const std::string& v) { Title = v; });
    props.AddComponent("Main", Main);
  }
  std::string Title;
  TPart* Main = nullptr;
};

// Binary mode keeps the bytes as they are, so two files can be compared exactly. A file that
// cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class FormFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/merivo-forms-XXXXXX";
    // mkdtemp replaces the X characters in the array itself, so the pattern must be writable and
    // FDir can be set only after the call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    FDir = pattern;
    RegisterComponents("Test", {{"TPart", [](TComponent* o) { return new TPart(o); }},
                                {"TLeaf", [](TComponent* o) { return new TLeaf(o); }}});
    // The handler holds the fixture's address, so it must be unregistered before the fixture goes
    // away.
    Handlers().Register<void(TComponent*)>("PartClicked",
                                           [this](TComponent* sender) { FClicked = sender; });
    // Exists only for its different signature: the name is found, but it does not fit OnClick.
    Handlers().Register<void(int)>("CountChanged", [](int) {});
  }
  void TearDown() override {
    UnregisterClass("TPart");
    UnregisterClass("TLeaf");
    Handlers().Unregister("PartClicked");
    Handlers().Unregister("CountChanged");
    fs::remove_all(FDir);
  }
  std::string Path(const std::string& name) const { return (FDir / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before a test goes on to read it.
    std::ofstream(Path(name), std::ios::binary) << text;
  }

  // A report with a value other than the default in every property.
  static void Build(TReport& report) {
    report.SetName("Report");
    report.Title = "Orders";
    // Passing the report as owner adds the part to its component list. The order of creation gives
    // the indexes the tests rely on: First is 0, Second 1 and Leaf 2.
    auto* first = new TPart(&report);
    first->SetName("First");
    auto* second = new TPart(&report);
    second->SetName("Second");
    auto* leaf = new TLeaf(&report);
    leaf->SetName("Leaf");
    report.Main = second;
    // Needs escaping in JSON in three ways (quotes, backslash, line break) and has a letter
    // outside ASCII.
    first->Caption = "Ä \"quoted\" \\ line\nnext";
    first->Enabled = false;
    // A double cannot hold this value exactly and would round it up to 2^63, so a detour through
    // floating point would show.
    first->Size = INT64_MAX;
    first->Options = 0b101;
    // Three lines: "A=1", an empty one and "b=2=3". The last line break ends the third line and
    // does not begin a fourth.
    first->Lines.SetText("A=1\n\nb=2=3\n");
    first->Style.Font = "Courier";
    first->Style.Bold = true;
    first->Partner = second;  // a reference forward
    first->Anything = &report;
    // Taken from the registry by name, because the name is what the file stores for an event.
    first->OnClick = Handlers().Find<void(TComponent*)>("PartClicked");
    auto* task = static_cast<TTask*>(first->Tasks.Add());
    task->Title = "one";
    // A reference from inside a collection item back to the part that holds the collection.
    task->Owner = first;
    static_cast<TTask*>(first->Tasks.Add())->Title = "two";
    second->Partner = first;  // and back
    second->Anything = leaf;
    second->Size = 7;
  }

  fs::path FDir;
  TComponent* FClicked = nullptr;
};

TEST_F(FormFiles, RoundTripRestoresEveryPropertyKind) {
  TReport source(nullptr);
  Build(source);
  WriteComponentFile(Path("report.json"), source);

  TReport loaded(nullptr);
  ReadComponentFile(Path("report.json"), loaded);
  EXPECT_EQ(loaded.Name(), "Report");
  EXPECT_EQ(loaded.Title, "Orders");
  ASSERT_EQ(loaded.ComponentCount(), 3);
  auto* first = dynamic_cast<TPart*>(loaded.Components(0));
  auto* second = dynamic_cast<TPart*>(loaded.Components(1));
  // Both pointers are used below without further checks, so the test has to stop here if either is
  // missing or of another class.
  ASSERT_TRUE(first && second);
  EXPECT_EQ(loaded.Components(2)->ClassName(), "TLeaf");
  EXPECT_EQ(first->Name(), "First");
  EXPECT_EQ(second->Name(), "Second");
  // Compares addresses: the reference must lead to the part in the loaded form, not to its
  // counterpart in the source.
  EXPECT_EQ(loaded.Main, second);

  EXPECT_EQ(first->Caption, "Ä \"quoted\" \\ line\nnext");
  EXPECT_FALSE(first->Enabled);
  EXPECT_EQ(first->Size, INT64_MAX);
  EXPECT_EQ(first->Options, 0b101u);
  EXPECT_EQ(first->Lines.Text(), "A=1\n\nb=2=3\n");
  EXPECT_EQ(first->Style.Font, "Courier");
  EXPECT_TRUE(first->Style.Bold);
  ASSERT_EQ(first->Tasks.Count(), 2);
  EXPECT_EQ(first->Tasks.Task(0)->Title, "one");
  EXPECT_EQ(first->Tasks.Task(0)->Owner, first);
  EXPECT_EQ(first->Tasks.Task(1)->Title, "two");
  EXPECT_EQ(first->Tasks.Task(1)->Owner, nullptr);
  EXPECT_EQ(first->Partner, second);
  EXPECT_EQ(first->Anything, &loaded);
  EXPECT_EQ(second->Partner, first);
  EXPECT_EQ(second->Anything, loaded.Components(2));
  EXPECT_EQ(second->Size, 7);
  EXPECT_TRUE(second->Enabled);
  EXPECT_EQ(first->OnClick.HandlerName(), "PartClicked");
  ASSERT_TRUE(first->OnClick);
  // Calling the event proves that it is bound to the registered handler and does not merely carry
  // its name.
  first->OnClick(first);
  EXPECT_EQ(FClicked, first);
  EXPECT_FALSE(second->OnClick);

  // Writing the loaded form gives the same file.
  WriteComponentFile(Path("again.json"), loaded);
  // Comparing the whole text also catches differences in order or in properties that have no check
  // of their own above.
  EXPECT_EQ(ReadAll(Path("again.json")), ReadAll(Path("report.json")));
}

// A reader and writer that shared a wrong name or layout would still pass the round trip, so this
// test checks the file itself.
TEST_F(FormFiles, FileHoldsEveryPropertyByName) {
  TReport source(nullptr);
  Build(source);
  WriteComponentFile(Path("report.json"), source);
  const json form = json::parse(ReadAll(Path("report.json")));
  EXPECT_EQ(form["class"], "TReport");
  EXPECT_EQ(form["name"], "Report");
  // ordered_json compares members in order, so this also fixes the order of the properties as that
  // of the calls in DefineProperties.
  EXPECT_EQ(form["properties"], json::parse(R"({"Title": "Orders", "Main": "Second"})"));
  const json& second = form["components"][1];
  EXPECT_EQ(second["class"], "TPart");
  EXPECT_EQ(second["name"], "Second");
  // Default values are written too, and absent references and handlers as null.
  EXPECT_EQ(second["properties"], json::parse(R"({
    "Caption": "", "Enabled": true, "Size": 7, "Options": [], "Lines": [], "Tasks": [],
    "Style": {"Font": "Arial", "Bold": false}, "Spare": null, "Partner": "First",
    "Anything": "Leaf", "OnClick": null})"));
  const json& first = form["components"][0]["properties"];
  EXPECT_EQ(first["Options"], json::parse(R"(["opTop", "opWide"])"));
  EXPECT_EQ(first["Lines"], json::parse(R"(["A=1", "", "b=2=3"])"));
  EXPECT_EQ(
      first["Tasks"],
      json::parse(R"([{"Title": "one", "Owner": "First"}, {"Title": "two", "Owner": null}])"));
  EXPECT_EQ(first["OnClick"], "PartClicked");
  EXPECT_EQ(form["components"][2], json::parse(R"({"class": "TLeaf", "name": "Leaf",
                                                   "properties": {}})"));
}

TEST_F(FormFiles, ReadingUpdatesComponentsTheFormAlreadyHas) {
  // The entry is named "made" and the existing part "Made": names match without regard to letter
  // case, so the part is updated.
  Write("form.json", R"({"class": "TReport", "name": "R", "properties": {"Main": "Made"},
    "components": [{"class": "TPart", "name": "made", "properties": {"Caption": "new"}}]})");
  TReport report(nullptr);
  auto* made = new TPart(&report);
  made->SetName("Made");
  made->Size = 3;
  ReadComponentFile(Path("form.json"), report);
  // Still one component: the entry did not create a second part beside the existing one.
  ASSERT_EQ(report.ComponentCount(), 1);
  EXPECT_EQ(report.Main, made);
  EXPECT_EQ(made->Caption, "new");
  EXPECT_EQ(made->Size, 3);  // properties the file leaves out stay as they are
}

TEST_F(FormFiles, ErrorsNameTheFileAndTheEntryAndLeaveTheFormAsItWas) {
  TReport source(nullptr);
  Build(source);
  WriteComponentFile(Path("good.json"), source);
  const json good = json::parse(ReadAll(Path("good.json")));

  // The form to read into already holds the good form's content.
  TReport report(nullptr);
  ReadComponentFile(Path("good.json"), report);
  WriteComponentFile(Path("before.json"), report);
  const std::string before = ReadAll(Path("before.json"));

  // Valid as it stands, so a case that appends it and changes one thing has exactly that one
  // fault. Appended to the good form, it becomes components[3].
  const auto third = json::parse(R"({"class": "TPart", "name": "Third", "properties": {}})");
  // A case is a label for failure output, an edit to a copy of the good form, and a part of the
  // message expected.
  struct Case {
    std::string what;
    std::function<void(json&)> change;
    std::string message;
  } cases[] = {
      {"unknown class",
       [&](json& f) {
         f["components"].push_back(third);
         f["components"][3]["class"] = "TNoSuch";
       },
       R"(components[3] "Third": unknown class "TNoSuch")"},
      {"unknown property", [](json& f) { f["components"][1]["properties"]["SQLText"] = "x"; },
       R"(components[1] "Second": unknown property "SQLText")"},
      {"unknown nested property",
       [](json& f) { f["components"][0]["properties"]["Tasks"][1]["Titel"] = "x"; },
       R"(components[0] "First": unknown property "Tasks[1].Titel")"},
      {"unknown component", [](json& f) { f["components"][0]["properties"]["Partner"] = "Orders"; },
       R"(components[0] "First": property "Partner": unknown component "Orders")"},
      {"unknown handler",
       [](json& f) { f["components"][1]["properties"]["OnClick"] = "NoSuchHandler"; },
       R"(components[1] "Second": property "OnClick": unknown handler "NoSuchHandler")"},
      {"string for an integer", [](json& f) { f["components"][1]["properties"]["Size"] = "12"; },
       R"(components[1] "Second": property "Size": a whole number is expected)"},
      {"fraction for an integer", [](json& f) { f["components"][1]["properties"]["Size"] = 1.5; },
       R"(property "Size": a whole number is expected)"},
      {"number for a string", [](json& f) { f["properties"]["Title"] = 1; },
       R"(root "Report": property "Title": a string is expected)"},
      {"number for a Boolean", [](json& f) { f["components"][0]["properties"]["Enabled"] = 0; },
       R"(property "Enabled": true or false is expected)"},
      {"integer beyond 64 bits",
       [](json& f) { f["components"][1]["properties"]["Size"] = UINT64_MAX; },
       R"(property "Size": a whole number is expected)"},
      {"text for a list of lines",
       [](json& f) { f["components"][0]["properties"]["Lines"] = "A=1"; },
       R"(property "Lines": an array of lines is expected)"},
      {"unknown set element",
       [](json& f) {
         // A braced list of plain strings becomes a JSON array. It would become an object only if
         // each element were itself a pair beginning with a string.
         f["components"][0]["properties"]["Options"] = {"opTop", "opDown"};
       },
       R"(property "Options": unknown element "opDown")"},
      {"nested object of the wrong type",
       [](json& f) { f["components"][0]["properties"]["Style"]["Bold"] = "yes"; },
       R"(property "Style.Bold": true or false is expected)"},
      {"invalid component name", [](json& f) { f["components"][2]["name"] = "2nd"; },
       R"(components[2] "2nd": "2nd" is not a valid component name)"},
      {"name used twice",
       [&](json& f) {
         f["components"].push_back(third);
         // Differs from "First" only in letter case and still counts as the same name.
         f["components"][3]["name"] = "FIRST";
       },
       R"(components[3] "FIRST": the name is used twice in the form file)"},
      {"another class under an existing name",
       [](json& f) { f["components"][2]["class"] = "TPart"; },
       R"(components[2] "Leaf": the form already has Leaf as a TLeaf, not a TPart)"},
      {"another root class", [](json& f) { f["class"] = "TDataModule"; },
       R"(root "Report": the class "TDataModule" is not the form's class TReport)"},
      {"unknown entry", [](json& f) { f["component"] = json::array(); },
       R"(unknown entry "component")"},
      // Refused by setters only once the form is being changed: everything goes back.
      {"a setter refuses a value",
       [&](json& f) {
         // The other edits are acceptable by themselves. They touch the root, a part and its
         // collection, and add a component, so the comparison after the failure shows whether any
         // of them was left behind.
         f["properties"]["Title"] = "changed";
         f["components"][0]["properties"]["Caption"] = "changed";
         f["components"][0]["properties"]["Tasks"] = json::array();
         f["components"].push_back(third);
         f["components"][3]["properties"]["Size"] = -1;
       },
       R"(components[3] "Third": property "Size": Size must not be negative)"},
      {"a reference to a component of the wrong class",
       [](json& f) {
         f["components"][0]["properties"]["Lines"] = {"changed"};
         f["components"][1]["properties"]["Partner"] = "Leaf";
       },
       R"(components[1] "Second": property "Partner": Property Partner cannot refer to Leaf)"},
      {"a handler of another signature",
       [](json& f) {
         // The root's new name is referred to in the same file, so the reference has to resolve
         // against the new name. The error expected is the later one in Second, after which the
         // old name must be back.
         f["name"] = "Renamed";
         f["components"][0]["properties"]["Anything"] = "Renamed";
         f["components"][1]["properties"]["OnClick"] = "CountChanged";
       },
       R"(components[1] "Second": property "OnClick": The event handler "CountChanged" does not)"},
  };
  // The cases share one report, so a change that survived a failed read would also upset the cases
  // after it.
  for (const auto& c : cases) {
    // Works on a copy, so the edits do not add up from case to case.
    json changed = good;
    c.change(changed);
    Write("bad.json", changed.dump(2));
    try {
      ReadComponentFile(Path("bad.json"), report);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const Exception& e) {
      const std::string message = e.Message();
      // rfind with position 0 can match only at the start, so this checks that the message begins
      // with the file's path.
      EXPECT_EQ(message.rfind(Path("bad.json") + ": ", 0), 0u) << c.what << ": " << message;
      EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    }
    WriteComponentFile(Path("after.json"), report);
    EXPECT_EQ(ReadAll(Path("after.json")), before) << c.what;
  }

  // Faults in the document as a whole: text that breaks off, valid JSON that is not an object, and
  // an object without a name.
  for (const auto& [text, message] : std::vector<std::pair<std::string, std::string>>{
           {"{\"class\": \"TReport\", ", "malformed JSON"},
           {"[1, 2]", "a form file holds one JSON object"},
           {R"({"class": "TReport"})", R"("name" must be a string)"},
       }) {
    Write("bad.json", text);
    try {
      ReadComponentFile(Path("bad.json"), report);
      ADD_FAILURE() << text << ": no error";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(Path("bad.json") + ": " + message), std::string::npos)
          << e.Message();
    }
  }
  try {
    ReadComponentFile(Path("missing.json"), report);
    ADD_FAILURE() << "missing file: no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), Path("missing.json") +
                               ": the form file cannot be opened (No such file or directory)");
  }
  // One comparison covers the three bad texts and the missing file together.
  WriteComponentFile(Path("after.json"), report);
  EXPECT_EQ(ReadAll(Path("after.json")), before);
}

TEST_F(FormFiles, FormWithAClassNotRegisteredLoadsOnlyAfterRegistration) {
  TReport source(nullptr);
  new TLeaf(&source);
  source.Components(0)->SetName("Leaf");
  WriteComponentFile(Path("form.json"), source);
  // The file was written while the class was known; removing it now makes the same file unreadable
  // until it is registered again.
  UnregisterClass("TLeaf");
  TReport loaded(nullptr);
  EXPECT_THROW(ReadComponentFile(Path("form.json"), loaded), Exception);
  // The failed read must not leave a partly built component in the form.
  EXPECT_EQ(loaded.ComponentCount(), 0);
  RegisterClass({"TLeaf", [](TComponent* o) { return new TLeaf(o); }});
  ReadComponentFile(Path("form.json"), loaded);
  EXPECT_EQ(loaded.FindComponent("Leaf")->ClassName(), "TLeaf");
}

TEST_F(FormFiles, WritingReplacesTheFileOnlyWhenComplete) {
  TReport report(nullptr);
  Build(report);
  WriteComponentFile(Path("report.json"), report);
  const std::string old = ReadAll(Path("report.json"));

  // A reference that reading could not resolve is refused, and the old file stays.
  TPart outsider(nullptr);
  outsider.SetName("Outsider");
  // The outsider has no owner and is not in the report, so its name would mean nothing to a reader
  // of the file.
  static_cast<TPart*>(report.Components(0))->Partner = &outsider;
  try {
    WriteComponentFile(Path("report.json"), report);
    ADD_FAILURE() << "reference outside the form written";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find(R"(components[0] "First": property "Partner" refers to Outsider)"),
              std::string::npos)
        << e.Message();
  }
  EXPECT_EQ(ReadAll(Path("report.json")), old);

  // Clears the refused reference, so that the next failure can come only from the caption.
  static_cast<TPart*>(report.Components(0))->Partner = nullptr;
  // The byte 0xFF cannot occur in UTF-8, so this caption cannot be written as a JSON string.
  static_cast<TPart*>(report.Components(0))->Caption = "bad \xff text";
  EXPECT_THROW(WriteComponentFile(Path("report.json"), report), Exception);
  EXPECT_EQ(ReadAll(Path("report.json")), old);
  EXPECT_THROW(WriteComponentFile(Path("no/such/folder/report.json"), report), Exception);
  // One entry means that report.json is alone: the failed writes left no temporary file and did
  // not create the missing folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(FDir), fs::directory_iterator()), 1);
}

// Runs without the fixture, so it registers its own classes and has to remove them itself.
TEST(ComponentClasses, RegistryByPalettePage) {
  const auto create = [](TComponent* o) { return new TLeaf(o); };
  RegisterComponents("Mrv", {{"TOne", create}, {"TTwo", create}});
  RegisterComponents("Data", {{"TThree", create}});
  // The same name on the same page with another factory. The class must be listed once, in its old
  // place before TTwo, and create a TPart from now on.
  RegisterComponents("Mrv", {{"TOne", [](TComponent* o) { return new TPart(o); }}});
  const auto pages = PalettePages();
  const auto mrv =
      std::find_if(pages.begin(), pages.end(), [](auto& p) { return p.first == "Mrv"; });
  ASSERT_NE(mrv, pages.end());
  EXPECT_EQ(mrv->second, (std::vector<std::string>{"TOne", "TTwo"}));
  ASSERT_NE(FindClass("tone"), nullptr);
  // Created without an owner, so the test has to delete it.
  const std::unique_ptr<TComponent> one(FindClass("tone")->Create(nullptr));
  EXPECT_EQ(one->ClassName(), "TPart");  // registered again: replaced

  UnregisterClass("TOne");
  UnregisterClass("TTwo");
  UnregisterClass("TThree");
  EXPECT_EQ(FindClass("TOne"), nullptr);
  // A page whose last class is gone must vanish from the list, not stay behind empty.
  for (const auto& page : PalettePages()) {
    EXPECT_NE(page.first, "Mrv");
    EXPECT_NE(page.first, "Data");
  }
}

}  // namespace
}  // namespace merivo
