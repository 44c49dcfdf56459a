#pragma once

#include <functional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <merivo/framework/Export.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

class TPropertyList;

// Root of the framework's classes.
class MERIVO_EXPORT TObject {
 public:
  virtual ~TObject() = default;
  virtual std::string ClassName() const = 0;
};

// An object whose content can be copied from another and whose published
// properties are stored in form files.
class MERIVO_EXPORT TPersistent : public TObject {
 public:
  // Copies the content of source; Exception "Cannot assign a X to a Y" when neither
  // side knows how.
  virtual void Assign(const TPersistent& source);
  // Adds the published properties, base class first.
  virtual void DefineProperties(TPropertyList& props);
  // The object this one belongs to in the tree of a form (for names in messages).
  virtual TPersistent* GetOwner() const { return nullptr; }

 protected:
  // Called by Assign when this object does not know the source: lets the source copy itself.
  virtual void AssignTo(TPersistent& dest) const;
};

enum class TOperation { opInsert, opRemove };

// Whether name can be a component name: a letter or "_", then letters, digits and "_".
MERIVO_EXPORT bool IsValidIdent(const std::string& name);

// A component: has a name, belongs to an owner that destroys it, and can be told
// when components that share its owner are inserted or removed. Components with
// an owner are created with new; the owner deletes them.
class MERIVO_EXPORT TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // What a component being destroyed answers once its derived part is gone.
  std::string ClassName() const override { return "TComponent"; }
  const std::string& Name() const { return FName; }
  // Exception when the name is not an identifier or another component of the owner has it.
  void SetName(const std::string& name);
  TComponent* Owner() const { return FOwner; }
  TPersistent* GetOwner() const override { return FOwner; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const { return FComponents.at(static_cast<size_t>(index)); }
  // The owned component of that name (compared without regard to case), or null.
  TComponent* FindComponent(const std::string& name) const;

  // Takes component into this owner's list (removing it from its previous owner)
  // and notifies the owner and every owned component with opInsert.
  void InsertComponent(TComponent* component);
  // Takes component out of the list and notifies with opRemove; the component is not deleted.
  void RemoveComponent(TComponent* component);

  bool Destroying() const { return FDestroying; }
  void DefineProperties(TPropertyList& props) override;

 protected:
  // Told about the insertion or removal of component among the owner's components.
  // The owner is always told; an owned component only when it asked for notices
  // about components of that class with ReceiveNotices.
  virtual void Notification(TComponent* component, TOperation operation);
  // Asks for the notices about the components of class T (or of a class derived from
  // it) that join or leave this component's owner, now and under a later owner. A
  // class that overrides Notification to hear of its siblings calls it in its
  // constructor; asking again replaces the class. Telling only those who asked, by
  // class, keeps inserting and removing components cheap in forms of any size.
  template <class T>
  void ReceiveNotices() {
    SetNoticeClass(typeid(T),
                   [](const TComponent* c) { return dynamic_cast<const T*>(c) != nullptr; });
  }
  // Starts the destruction: leaves the owner, so that the other components are told
  // while this object is still whole. Classes whose removal others look at by class
  // call it first thing in their destructor; ~TComponent calls it otherwise.
  void BeginDestroy();

 private:
  using TNoticeMatch = bool (*)(const TComponent*);
  // The owned components that asked for notices about one class, in the order of
  // the owner's list.
  struct TNoticeGroup {
    const std::type_info* Class;
    TNoticeMatch Matches;
    std::vector<TComponent*> Members;
  };

  void SetNoticeClass(const std::type_info& noticeClass, TNoticeMatch matches);
  void JoinNotices(TComponent* component);
  void LeaveNotices(TComponent* component);
  void NotifyAll(TComponent* component, TOperation operation);

  std::string FName;
  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  // The owned components with a name, by their name in upper case.
  std::unordered_map<std::string, TComponent*> FNameIndex;
  std::vector<TNoticeGroup> FNoticeGroups;
  const std::type_info* FNoticeClass = nullptr;
  TNoticeMatch FNoticeMatches = nullptr;
  bool FDestroying = false;
};

class TCollection;

// An item of a collection; created into it and owned by it (an item created without a
// collection stands alone).
class MERIVO_EXPORT TCollectionItem : public TPersistent {
 public:
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;

  TCollection* Collection() const { return FCollection; }
  // The position in the collection; -1 for an item outside any collection.
  int Index() const;
  // Moves the item to index (Exception when out of range) and sends the change notice.
  void SetIndex(int index);
  std::string DisplayName() const { return GetDisplayName(); }
  // The item keeps no display name of its own: setting one is the notice that the item
  // changed, and the name shown stays what GetDisplayName gives.
  void SetDisplayName(const std::string& value);
  TPersistent* GetOwner() const override;

 protected:
  // The text shown for the item; the class name unless a derived class knows better.
  virtual std::string GetDisplayName() const { return ClassName(); }
  // Tells the collection that this item (or, with allItems, every item) changed.
  void Changed(bool allItems);

 private:
  friend class TCollection;
  TCollection* FCollection;
};

// An ordered, owning list of items of one class.
class MERIVO_EXPORT TCollection : public TPersistent {
 public:
  using TItemFactory = std::function<TCollectionItem*(TCollection*)>;

  TCollection(std::string itemClassName, TItemFactory itemFactory);
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  std::string ClassName() const override { return "TCollection"; }
  const std::string& ItemClassName() const { return FItemClassName; }
  const TItemFactory& ItemFactory() const { return FItemFactory; }
  // Creates a new item of the collection's item class at the end.
  TCollectionItem* Add();
  void Clear();
  // Deletes the item at index; Exception when out of range.
  void Delete(int index);
  int Count() const { return static_cast<int>(FItems.size()); }
  // Exception when index is out of range.
  TCollectionItem* Items(int index) const;
  // Empties the collection and adds one item per item of source, each copied with Assign.
  void Assign(const TPersistent& source) override;
  // Holds back change notices until the matching EndUpdate, which sends one for all items.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

 protected:
  // Change notice: item is the item that changed, or null when all did.
  virtual void Update(TCollectionItem* item);

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);
  void Changed(TCollectionItem* item);

  std::string FItemClassName;
  TItemFactory FItemFactory;
  std::vector<TCollectionItem*> FItems;
  int FUpdateCount = 0;
};

// A list of text lines; each line may read name=value.
class MERIVO_EXPORT TStrings : public TPersistent {
 public:
  virtual int Count() const = 0;
  virtual std::string Get(int index) const = 0;
  virtual void Put(int index, const std::string& value) = 0;
  virtual void Insert(int index, const std::string& value) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;

  std::string Strings(int index) const { return Get(index); }
  // Appends a line and returns its index.
  int Add(const std::string& value);
  // All lines, each followed by a line break ("\n").
  std::string Text() const;
  // Replaces the lines by those of text, split at "\n", "\r\n" or "\r".
  void SetText(const std::string& text);
  // The text before the first "=" of the line; empty when it has none.
  std::string Names(int index) const;
  // The value of the first line named name (compared without regard to case): the text
  // after that line's first "="; empty when no line has that name.
  std::string GetValue(const std::string& name) const;
  std::string Values(const std::string& name) const { return GetValue(name); }
  // Sets the value of the first line named name, adding a line when there is none.
  void SetValue(const std::string& name, const std::string& value);
  // The index of the first line named name (without regard to case), or -1.
  int IndexOfName(const std::string& name) const;
  // The index of the first line equal to value (without regard to case), or -1.
  int IndexOf(const std::string& value) const;
  // Replaces the lines by copies of those of another TStrings.
  void Assign(const TPersistent& source) override;
};

class MERIVO_EXPORT TStringList : public TStrings {
 public:
  std::string ClassName() const override { return "TStringList"; }
  int Count() const override { return static_cast<int>(FItems.size()); }
  std::string Get(int index) const override;
  void Put(int index, const std::string& value) override;
  void Insert(int index, const std::string& value) override;
  void Delete(int index) override;
  void Clear() override { FItems.clear(); }

 private:
  void CheckIndex(int index, int limit) const;
  std::vector<std::string> FItems;
};

}  // namespace merivo
