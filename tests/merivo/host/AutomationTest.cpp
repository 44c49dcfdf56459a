/*
 * Checks late-bound calls to automation objects: finding members by name, passing arguments, and
 * the errors and conversions of variants. A small counter object is registered as a server before
 * each test of the fixture and removed afterwards, and the tests create it by name and reach it
 * through variants. Its handlers share one number, so the expected results follow from the order
 * of the calls. The tests outside the fixture need no server and build their objects or values
 * directly.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <merivo/host/AutoObject.h>
#include <merivo/host/ComObj.h>

namespace merivo {
namespace {

// A small server: a counter with a method, a read-write property and a method
// that records whether its argument came by reference.
class TCounter : public TAutoObject {
 public:
  // The numbers after a member's name are the fewest and the most arguments it takes. The handlers
  // capture this, so they are tied to the one object that defined them.
  TCounter() : TAutoObject("Counter") {
    DefineGet("Value", 0, 0, [this](const TAutoArgs&) { return OleVariant(FValue); });
    DefinePut("Value", 0, [this](const TAutoArgs& a) {
      FValue = a.Int(0);
      return OleVariant();
    });
    DefineGet("Add", 1, 2, [this](const TAutoArgs& a) {
      // The second argument is a factor that counts as 1 when left out: Add(3) adds 3, Add(2, 10)
      // adds 20.
      FValue += a.Int(0) * a.IntOr(1, 1);
      return OleVariant(FValue);
    });
    DefineGet("WasByRef", 1, 1, [](const TAutoArgs& a) { return OleVariant(a.Raw(0).IsByRef()); });
  }

 private:
  int64_t FValue = 0;
};

class Automation : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory makes a fresh counter for each creation, so no test sees a number left by
    // another.
    RegisterOleServer("Merivo.TestCounter", [] { return std::make_shared<TCounter>(); });
  }
  void TearDown() override { UnregisterOleServer("Merivo.TestCounter"); }
};

TEST_F(Automation, MembersAnswerWithoutRegardToCase) {
  OleVariant counter = CreateOleObject("merivo.testcounter");
  counter.Put("VALUE", 5);
  EXPECT_EQ(counter.Call("add", {3}).AsInteger(), 8);
  // A member with arguments can also be read as a property: 8 + 2 * 10 gives 28.
  EXPECT_EQ(counter.Get("Add", {2, 10}).AsInteger(), 28);
  EXPECT_EQ(counter.Get("value").AsInteger(), 28);
}

// Names are recognised by where they are held and what they hold: a buffer that holds
// another name at the same address, or a string of another length there, is that name.
TEST_F(Automation, ANameHeldInAReusedBufferIsWhatItHoldsNow) {
  OleVariant counter = CreateOleObject("Merivo.TestCounter");
  counter.Put("Value", 4);
  char name[8] = "Value";
  EXPECT_EQ(counter.Get(name).AsInteger(), 4);
  // The address stays the same and only the content changes, so a lookup that went by address
  // alone would still answer Value.
  std::strcpy(name, "add");
  EXPECT_EQ(counter.Call(name, {1}).AsInteger(), 5);
  // A mere beginning of Add must not be taken for it, even though the same buffer held the full
  // name a moment ago.
  std::strcpy(name, "Ad");
  EXPECT_THROW(counter.Call(name, {1}), EOleException);
  std::string text = "VALUE";
  EXPECT_EQ(counter.Get(text).AsInteger(), 5);
  // Same length check from the other side: Value has five letters, ADD three, and the string
  // object is the same. The counter goes from 5 to 7.
  text.assign("ADD");
  EXPECT_EQ(counter.Call(text, {2}).AsInteger(), 7);
  const char* pointer = text.c_str();
  text.assign("Value");
  EXPECT_EQ(counter.Get(pointer).AsInteger(), 7);
}

// Arguments held in a variable, in place and beyond, stay what they were given.
TEST_F(Automation, ArgumentsKeptInAVariableStayValid) {
  const std::string longText(1000, 'y');
  // The temporary strings in the braces are gone after this statement, so the checks below hold
  // only if the list keeps its arguments alive by itself. The mix covers numbers, short and long
  // text, and one argument by reference.
  const TOleArgs args = {2, std::string(100, 'x'), OleVariant::ByRef(2.5), "four", longText, 6};
  ASSERT_EQ(args.size(), 6u);
  EXPECT_EQ(args[0].AsInteger(), 2);
  EXPECT_EQ(args[1].AsString(), std::string(100, 'x'));
  EXPECT_TRUE(args[2].IsByRef());
  EXPECT_EQ(args[3].AsString(), "four");
  EXPECT_EQ(args[4].AsString(), longText);
  EXPECT_EQ(args.back().AsInteger(), 6);
  // Eighteen arguments, to go past what the list holds in place. The long text comes last so that
  // an element beyond that point is checked for its content.
  const TOleArgs many = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, longText};
  ASSERT_EQ(many.size(), 18u);
  EXPECT_EQ(many[16].AsInteger(), 16);
  EXPECT_EQ(many.back().AsString(), longText);
  const TOleArgs two = {3, std::string("4")};
  OleVariant counter = CreateOleObject("Merivo.TestCounter");
  EXPECT_EQ(two[1].AsString(), "4");
  // The text "4" is converted to a number by the handler: 0 + 3 * 4 is 12. The vector on the next
  // line adds 1 * 2 for 14.
  EXPECT_EQ(counter.Call("Add", two).AsInteger(), 12);
  EXPECT_EQ(counter.Call("Add", std::vector<OleVariant>{1, 2}).AsInteger(), 14);
}

// Objects on one shared class of members; one that defines a member of its own answers
// it, the others do not.
class TSharedCounter : public TAutoObject {
 public:
  // The members are built once, on first use, and shared by all objects of this type. Their
  // handlers therefore receive the object as a parameter instead of capturing one.
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("SharedCounter");
      c.DefineGet("One", 0, 0, [](TAutoObject&, const TAutoArgs&) { return OleVariant(1); });
      return c;
    }();
    return members;
  }
  explicit TSharedCounter(bool ownMember) : TAutoObject(Class()) {
    if (ownMember)
      DefineGet("Two", 0, 0, [](const TAutoArgs&) { return OleVariant(2); });
  }
};

TEST(AutoObject, AnObjectOnASharedClassDefinesMembersOfItsOwn) {
  OleVariant own(std::make_shared<TSharedCounter>(true));
  OleVariant plain(std::make_shared<TSharedCounter>(false));
  EXPECT_EQ(own.Get("One").AsInteger(), 1);
  EXPECT_EQ(own.Get("Two").AsInteger(), 2);
  EXPECT_EQ(plain.Get("One").AsInteger(), 1);
  // Defining Two on one object must not reach the shared class, or this object would answer it as
  // well.
  EXPECT_THROW(plain.Get("Two"), EOleException);
}

TEST_F(Automation, EachCreationIsANewInstance) {
  OleVariant a = CreateOleObject("Merivo.TestCounter");
  OleVariant b = CreateOleObject("Merivo.TestCounter");
  a.Put("Value", 1);
  EXPECT_EQ(b.Get("Value").AsInteger(), 0);
}

TEST_F(Automation, ByReferenceArgumentsCarryTheirMark) {
  OleVariant counter = CreateOleObject("Merivo.TestCounter");
  EXPECT_TRUE(counter.Call("WasByRef", {OleVariant::ByRef(std::string("x"))}).AsBoolean());
  EXPECT_FALSE(counter.Call("WasByRef", {std::string("x")}).AsBoolean());
}

TEST_F(Automation, DispatchErrorsNameTheMember) {
  OleVariant counter = CreateOleObject("Merivo.TestCounter");
  // The expected text needs to be just a part of the message, so a case can leave out the rest,
  // such as the allowed range or the reason for a failed conversion.
  struct Case {
    std::function<void()> call;
    std::string expected;
  } cases[] = {
      {[&] { counter.Call("Multiply", {2}); }, "Counter.Multiply: unknown member"},
      {[&] { counter.Call("Add"); },
       "Counter.Add: wrong number of arguments (0 given, 1 to 2 expected)"},
      {[&] {
         counter.Call("Add", {1, 2, 3});
       },
       "Counter.Add: wrong number of arguments"},
      {[&] { counter.Call("Add", {std::string("many")}); }, "Counter.Add: argument 1:"},
      {[&] { counter.Put("WasByRef", 1); }, "Counter.WasByRef: property is read-only"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // Records the failure and goes on, so the remaining cases still run.
      ADD_FAILURE() << "no exception for " << c.expected;
    } catch (const EOleException& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(CreateOleObject("No.Such.Server"), EOleException);
  // A variant that holds a number has no object behind it to ask for a member.
  EXPECT_THROW(OleVariant(3).Get("Value"), EOleException);
}

TEST(OleVariantTest, ConversionsFollowAutomation) {
  // Automation represents true as -1, with all bits set, not as 1.
  EXPECT_EQ(OleVariant(true).AsInteger(), -1);
  EXPECT_TRUE(OleVariant("true").AsBoolean());
  EXPECT_FALSE(OleVariant(0).AsBoolean());
  EXPECT_EQ(OleVariant(" 42 ").AsInteger(), 42);
  EXPECT_EQ(OleVariant(2.5).AsInteger(), 2);  // banker's rounding
  // The sum of these doubles is slightly above 0.3, so the text must be rounded to fewer digits
  // than the value holds.
  EXPECT_EQ(OleVariant(0.1 + 0.2).AsString(), "0.3");
  EXPECT_EQ(OleVariant().AsString(), "");
  // Spaces around a number are accepted, as with " 42 " above, but other trailing characters make
  // the conversion fail.
  EXPECT_THROW(OleVariant("16.x").AsInteger(), EVariantTypeCastError);
  EXPECT_THROW(OleVariant(5).AsDispatch(), EVariantTypeCastError);
}

}  // namespace
}  // namespace merivo
