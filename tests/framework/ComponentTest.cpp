/*
 * Checks ownership among components: who is told of insertions and removals, in what order, and
 * how names are kept unique within an owner. TRecorder writes each notice to a log shared by the
 * test, tagged with its receiver, so one list shows both the receivers and their order. Tests
 * clear the log after setting up, because creating components with an owner sends notices too. A
 * component's class matters as well, since a notice sent from a base constructor or destructor
 * sees only the base class.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <merivo/framework/Classes.h>

namespace merivo {
namespace {

// Records every notice it receives as "<op> <name> <class>".
class TRecorder : public TComponent {
 public:
  // The log is held by reference, so a test must declare it before the components that write to
  // it. Asking for TComponent makes the recorder hear of siblings of any class.
  TRecorder(TComponent* owner, std::vector<std::string>& log, std::string tag)
      : TComponent(owner), FLog(log), FTag(std::move(tag)) {
    ReceiveNotices<TComponent>();
  }
  std::string ClassName() const override { return "TRecorder"; }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    FLog.push_back(FTag + ": " + (operation == TOperation::opInsert ? "insert " : "remove ") +
                   component->Name() + " " + component->ClassName());
  }

 private:
  std::vector<std::string>& FLog;
  std::string FTag;
};

class TPlain : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TPlain"; }
};

// Leaves its owner first thing in its destructor, as classes whose removal others
// look at by class do.
class TWhole : public TComponent {
 public:
  // The flag is written in the destructor, so it has to outlive the component.
  TWhole(TComponent* owner, bool& destroyed) : TComponent(owner), FDestroyed(destroyed) {}
  ~TWhole() override {
    BeginDestroy();
    FDestroyed = true;
  }
  std::string ClassName() const override { return "TWhole"; }

 private:
  bool& FDestroyed;
};

TEST(Component, InsertAndRemoveReachTheOwnerAndEverySibling) {
  std::vector<std::string> log;
  TRecorder owner(nullptr, log, "owner");
  auto* sibling = new TRecorder(&owner, log, "sibling");
  sibling->SetName("Sibling");
  log.clear();

  new TPlain(&owner);  // created into the owner: told before the derived part exists
  // The two blanks surround an empty name: the notice goes out from the base constructor, before
  // SetName could be called and while ClassName still gives TComponent.
  EXPECT_EQ(log,
            (std::vector<std::string>{"owner: insert  TComponent", "sibling: insert  TComponent"}));
  // Index 0 is the sibling, so index 1 is the unnamed component just created.
  delete owner.Components(1);

  log.clear();
  // Created without an owner and inserted later, the object is complete when the notice goes out,
  // so its name and real class appear.
  auto* plain = new TPlain(nullptr);
  plain->SetName("Plain");
  owner.InsertComponent(plain);
  EXPECT_EQ(log, (std::vector<std::string>{"owner: insert Plain TPlain",
                                           "sibling: insert Plain TPlain"}));
  EXPECT_EQ(plain->Owner(), &owner);
  EXPECT_EQ(owner.ComponentCount(), 2);

  log.clear();
  owner.RemoveComponent(plain);
  EXPECT_EQ(log, (std::vector<std::string>{"owner: remove Plain TPlain",
                                           "sibling: remove Plain TPlain"}));
  EXPECT_EQ(plain->Owner(), nullptr);
  EXPECT_EQ(owner.ComponentCount(), 1);
  // RemoveComponent gives ownership back without destroying, so the test has to delete it.
  delete plain;
}

TEST(Component, SiblingsAreToldOnlyAboutTheClassTheyAskedFor) {
  // Hears of recorders only.
  class TRecorderWatcher : public TComponent {
   public:
    TRecorderWatcher(TComponent* owner, std::vector<std::string>& log)
        : TComponent(owner), FLog(log) {
      ReceiveNotices<TRecorder>();
    }
    std::string ClassName() const override { return "TRecorderWatcher"; }

   protected:
    void Notification(TComponent* component, TOperation) override {
      FLog.push_back("watcher: " + component->Name());
    }

   private:
    std::vector<std::string>& FLog;
  };
  std::vector<std::string> log;
  TRecorder owner(nullptr, log, "owner");
  new TRecorderWatcher(&owner, log);
  // Despite its tag this one does listen, as a recorder asks for notices in its constructor. It
  // has no owner yet, so nobody hears of its creation.
  auto* deaf = new TRecorder(nullptr, log, "deaf");
  deaf->SetName("Deaf");
  log.clear();

  auto* plain = new TPlain(nullptr);
  plain->SetName("Plain");
  owner.InsertComponent(plain);
  EXPECT_EQ(log, (std::vector<std::string>{"owner: insert Plain TPlain"}));

  log.clear();
  owner.InsertComponent(deaf);
  // The owner comes first, then the siblings in the order they were inserted. The new component is
  // already among them and hears of its own arrival.
  EXPECT_EQ(log, (std::vector<std::string>{"owner: insert Deaf TRecorder", "watcher: Deaf",
                                           "deaf: insert Deaf TRecorder"}));

  // Moved to another owner, a component keeps asking: it hears of that owner's components.
  TPlain other(nullptr);
  // No removal first: inserting takes the component away from its present owner.
  other.InsertComponent(deaf);
  log.clear();
  auto* stranger = new TPlain(nullptr);
  stranger->SetName("Stranger");
  other.InsertComponent(stranger);
  EXPECT_EQ(log, (std::vector<std::string>{"deaf: insert Stranger TPlain"}));
  EXPECT_EQ(owner.FindComponent("Deaf"), nullptr);
  EXPECT_EQ(other.FindComponent("deaf"), deaf);
}

TEST(Component, InsertComponentMovesFromThePreviousOwner) {
  std::vector<std::string> log;
  TRecorder first(nullptr, log, "first");
  TRecorder second(nullptr, log, "second");
  auto* plain = new TPlain(&first);
  plain->SetName("P");
  log.clear();

  second.InsertComponent(plain);
  // The old owner hears of the removal before the new one hears of the insertion.
  EXPECT_EQ(log, (std::vector<std::string>{"first: remove P TPlain", "second: insert P TPlain"}));
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(second.FindComponent("p"), plain);
}

TEST(Component, OwnedComponentsAreDestroyedWithTheOwner) {
  std::vector<std::string> log;
  bool destroyed = false;
  {
    TPlain owner(nullptr);
    new TWhole(&owner, destroyed);
    auto* child = new TRecorder(&owner, log, "child");
    // Owned by the child, not by the outer owner, so the teardown has to go two levels deep.
    new TPlain(child);
  }
  EXPECT_TRUE(destroyed);
}

TEST(Component, DestructionNotifiesWhileTheDerivedClassIsWhole) {
  std::vector<std::string> log;
  bool destroyed = false;
  TRecorder owner(nullptr, log, "owner");
  auto* whole = new TWhole(&owner, destroyed);
  whole->SetName("W");
  auto* plain = new TPlain(&owner);
  plain->SetName("P");
  log.clear();

  delete whole;
  // The class name is still the derived one when the notice goes out.
  EXPECT_EQ(log, (std::vector<std::string>{"owner: remove W TWhole"}));
  log.clear();
  // The name belongs to the base part and is still there, so the notice carries P next to the base
  // class name.
  delete plain;
  // Without BeginDestroy the notice comes from ~TComponent and sees no derived class.
  EXPECT_EQ(log, (std::vector<std::string>{"owner: remove P TComponent"}));
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(Component, NamesMustBeIdentifiersAndUniqueWithinTheOwner) {
  TPlain owner(nullptr);
  auto* a = new TPlain(&owner);
  auto* b = new TPlain(&owner);
  a->SetName("Orders");
  // One name for each broken rule: a leading digit, a blank, a hyphen and a letter outside ASCII.
  for (const std::string bad : {"1st", "a b", "x-y", "ä"}) {
    EXPECT_THROW(b->SetName(bad), Exception) << bad;
  }
  try {
    // Names are compared without regard to case, while the message repeats the spelling that was
    // tried.
    b->SetName("ORDERS");
    FAIL() << "duplicate name accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "A component named ORDERS already exists");
  }
  // A refused name leaves the old one, here the empty one.
  EXPECT_EQ(b->Name(), "");
  a->SetName("orders");  // renaming itself in another case is no clash
  b->SetName("_Lines2");
  EXPECT_EQ(owner.FindComponent("ORDERS"), a);
  EXPECT_EQ(owner.FindComponent("_lines2"), b);
  EXPECT_EQ(owner.FindComponent("missing"), nullptr);
  EXPECT_EQ(owner.FindComponent(""), nullptr);

  // A component whose name clashes cannot move in.
  TPlain other(nullptr);
  auto* twin = new TPlain(&other);
  twin->SetName("Orders");
  // The clash is with a, now spelled orders. The check has to come before the move, or the
  // component would end up with no owner.
  EXPECT_THROW(owner.InsertComponent(twin), Exception);
  EXPECT_EQ(twin->Owner(), &other);
  // other owns twin, so putting it into twin would close an ownership cycle.
  EXPECT_THROW(twin->InsertComponent(&other), Exception);

  // A renamed component is found only by its new name; a removed one not at all.
  b->SetName("Lines");
  EXPECT_EQ(owner.FindComponent("_Lines2"), nullptr);
  owner.RemoveComponent(b);
  EXPECT_EQ(owner.FindComponent("Lines"), nullptr);
  // b keeps the name Lines while it has no owner. Once a has taken that name, b can no longer come
  // back, and it remains for the test to delete.
  a->SetName("Lines");
  EXPECT_THROW(owner.InsertComponent(b), Exception);
  EXPECT_EQ(b->Owner(), nullptr);
  delete b;
}

TEST(Component, NoticeHandlerMayDestroyComponents) {
  // The owner deletes a sibling when told about an insertion; the remaining notices
  // must still reach only live components.
  class TReaper : public TComponent {
   public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TReaper"; }
    TComponent* Victim = nullptr;

   protected:
    void Notification(TComponent* component, TOperation operation) override {
      // Skips the component being inserted, which is still under construction when it is created
      // into this owner. Clearing Victim keeps a later insertion from deleting the same component
      // twice.
      if (operation == TOperation::opInsert && Victim && component != Victim) {
        TComponent* victim = Victim;
        Victim = nullptr;
        delete victim;
      }
    }
  };
  std::vector<std::string> log;
  TReaper owner(nullptr);
  new TRecorder(&owner, log, "r1");
  // Victim is still null while this component announces itself, so the deletion happens at the
  // next insertion, that of r2, in the middle of its round of notices.
  owner.Victim = new TPlain(&owner);
  new TRecorder(&owner, log, "r2");
  new TPlain(&owner);
  // Four were created and the victim is gone, which leaves r1, r2 and the last one.
  EXPECT_EQ(owner.ComponentCount(), 3);
}

}  // namespace
}  // namespace merivo
