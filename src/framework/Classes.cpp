/*
 * Implements the ownership tree of components, collections that own their items, and lists of text
 * lines. An owner records a component in its list, its name index and its notice groups, and
 * inserting and removing keep the three in step; destruction goes through the same removal.
 * Collection items likewise enter and leave through their own constructor and destructor, and
 * changes end in Update unless they are held back. The line lists build their shared operations on
 * a few virtual methods that the storing class supplies.
 */
#include <merivo/framework/Classes.h>

#include <algorithm>

namespace merivo {

namespace {

[[noreturn]] void ListIndexError(int index) {
  throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

bool IsValidIdent(const std::string& name) {
  if (name.empty())
    return false;
  // Compares with plain ASCII ranges, so the answer does not depend on the locale.
  const auto isLetter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  };
  if (!isLetter(name[0]))
    return false;
  return std::all_of(name.begin(), name.end(),
                     [&](char c) { return isLetter(c) || (c >= '0' && c <= '9'); });
}

// TPersistent

void TPersistent::Assign(const TPersistent& source) {
  source.AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent& dest) const {
  throw Exception("Cannot assign a " + ClassName() + " to a " + dest.ClassName());
}

void TPersistent::DefineProperties(TPropertyList&) {}

// TComponent

TComponent::TComponent(TComponent* owner) {
  if (owner)
    owner->InsertComponent(this);
}

TComponent::~TComponent() {
  BeginDestroy();
}

void TComponent::BeginDestroy() {
  // A derived destructor may have called this already, and ~TComponent calls it again; the second
  // call does nothing.
  if (FDestroying)
    return;
  // The loop below ends because each delete runs the child's own BeginDestroy, which takes it out
  // of FComponents.
  FDestroying = true;
  // Owned components go first, last created first; each one leaves this owner
  // (and tells the others) as it is destroyed.
  while (!FComponents.empty())
    delete FComponents.back();
  if (FOwner)
    FOwner->RemoveComponent(this);
}

void TComponent::SetName(const std::string& name) {
  if (name == FName)
    return;
  if (!name.empty() && !IsValidIdent(name)) {
    throw Exception("\"" + name + "\" is not a valid component name");
  }
  if (FOwner && !name.empty()) {
    const TComponent* other = FOwner->FindComponent(name);
    // The lookup ignores case, so changing "edit1" to "Edit1" finds this component itself, which
    // is allowed.
    if (other && other != this)
      throw Exception("A component named " + name + " already exists");
  }
  // The index key is computed from FName, so the old entry must go before the name changes. The
  // checks that throw come earlier, so a refused name leaves both name and index as they were.
  if (FOwner && !FName.empty())
    FOwner->FNameIndex.erase(UpperCase(FName));
  FName = name;
  if (FOwner && !FName.empty())
    FOwner->FNameIndex[UpperCase(FName)] = this;
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty())
    return nullptr;
  const auto it = FNameIndex.find(UpperCase(name));
  return it == FNameIndex.end() ? nullptr : it->second;
}

void TComponent::InsertComponent(TComponent* component) {
  if (component->FOwner == this)
    return;
  // Walks up from this owner; meeting component on the way would close a ring of owners. If A owns
  // B, inserting A into B finds A here and throws.
  for (const TComponent* owner = this; owner; owner = owner->FOwner) {
    if (owner == component)
      throw Exception("A component cannot be owned by itself or by its own components");
  }
  // Checked before the component leaves its previous owner, so a refused one stays where it was.
  // An empty name finds nothing, so any number of unnamed components may share an owner.
  if (FindComponent(component->FName)) {
    throw Exception("A component named " + component->FName + " already exists");
  }
  if (component->FOwner)
    component->FOwner->RemoveComponent(component);
  FComponents.push_back(component);
  if (!component->FName.empty())
    FNameIndex[UpperCase(component->FName)] = component;
  component->FOwner = this;
  JoinNotices(component);
  // Sent last, so that handlers find the component already listed, indexed and owned; it hears of
  // its own insertion if its notice class matches.
  NotifyAll(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component->FOwner != this)
    return;
  // Sent while the component is still listed and owned, so handlers can still find it. The search
  // comes afterwards because a handler may change the list and invalidate an iterator.
  NotifyAll(component, TOperation::opRemove);
  // From the back: an owner being destroyed removes its last component first.
  const auto it = std::find(FComponents.rbegin(), FComponents.rend(), component);
  // A reverse iterator's base() points one element past its own, so next(it).base() is the element
  // found.
  if (it != FComponents.rend())
    FComponents.erase(std::next(it).base());
  if (!component->FName.empty())
    FNameIndex.erase(UpperCase(component->FName));
  LeaveNotices(component);
  component->FOwner = nullptr;
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::SetNoticeClass(const std::type_info& noticeClass, TNoticeMatch matches) {
  // LeaveNotices finds the group by FNoticeClass, so it must run before the class is replaced.
  // Without an owner the class is only stored, and InsertComponent joins the group later.
  if (FOwner)
    FOwner->LeaveNotices(this);
  FNoticeClass = &noticeClass;
  FNoticeMatches = matches;
  if (FOwner)
    FOwner->JoinNotices(this);
}

void TComponent::JoinNotices(TComponent* component) {
  if (!component->FNoticeClass)
    return;
  for (TNoticeGroup& group : FNoticeGroups) {
    // Compares the type_info objects, not their addresses, as one type can have several such
    // objects across shared libraries.
    if (*group.Class == *component->FNoticeClass) {
      group.Members.push_back(component);
      return;
    }
  }
  FNoticeGroups.push_back({component->FNoticeClass, component->FNoticeMatches, {component}});
}

void TComponent::LeaveNotices(TComponent* component) {
  if (!component->FNoticeClass)
    return;
  for (TNoticeGroup& group : FNoticeGroups) {
    if (*group.Class != *component->FNoticeClass)
      continue;
    const auto it = std::find(group.Members.rbegin(), group.Members.rend(), component);
    if (it != group.Members.rend())
      group.Members.erase(std::next(it).base());
    // An emptied group stays for JoinNotices to use again; erasing it would shift the groups under
    // the index in NotifyAll.
    return;
  }
}

void TComponent::NotifyAll(TComponent* component, TOperation operation) {
  Notification(component, operation);
  // Group by group, each from its last member to its first, as a notice may take
  // components out of the lists.
  for (size_t g = 0; g < FNoticeGroups.size(); ++g) {
    if (!FNoticeGroups[g].Matches(component))
      continue;
    // Groups and members are reached by index each time, since a notice may add to the vectors and
    // move their storage.
    size_t i = FNoticeGroups[g].Members.size();
    while (i > 0) {
      --i;
      FNoticeGroups[g].Members[i]->Notification(component, operation);
      // If member 4 was just told and its handler left only 2 members, i becomes 2 and member 1 is
      // next. Without the limit, index 3 would be read past the end.
      i = std::min(i, FNoticeGroups[g].Members.size());
    }
  }
}

// The name is stored beside the properties, as the component's name.
void TComponent::DefineProperties(TPropertyList& props) {
  TPersistent::DefineProperties(props);
}

// TCollectionItem

TCollectionItem::TCollectionItem(TCollection* collection) : FCollection(collection) {
  if (FCollection)
    FCollection->InsertItem(this);
}

TCollectionItem::~TCollectionItem() {
  if (FCollection)
    FCollection->RemoveItem(this);
}

int TCollectionItem::Index() const {
  if (!FCollection)
    return -1;
  const auto& items = FCollection->FItems;
  const auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int index) {
  const int current = Index();
  if (current < 0 || current == index)
    return;
  auto& items = FCollection->FItems;
  if (index < 0 || index >= static_cast<int>(items.size()))
    ListIndexError(index);
  items.erase(items.begin() + current);
  // The index is the final position: moving A to 2 in A, B, C first leaves B, C and then gives B,
  // C, A.
  items.insert(items.begin() + index, this);
  // Reported for all items, since the neighbours' positions have changed too.
  Changed(true);
}

void TCollectionItem::SetDisplayName(const std::string&) {
  Changed(false);
}

TPersistent* TCollectionItem::GetOwner() const {
  return FCollection;
}

void TCollectionItem::Changed(bool allItems) {
  if (FCollection)
    FCollection->Changed(allItems ? nullptr : this);
}

// TCollection

TCollection::TCollection(std::string itemClassName, TItemFactory itemFactory)
    : FItemClassName(std::move(itemClassName)), FItemFactory(std::move(itemFactory)) {}

TCollection::~TCollection() {
  // No change notices from a collection being destroyed.
  ++FUpdateCount;
  // Each delete runs ~TCollectionItem, which calls RemoveItem and so shortens the list.
  while (!FItems.empty())
    delete FItems.back();
}

TCollectionItem* TCollection::Add() {
  TCollectionItem* item = FItemFactory(this);
  // The item is expected to have inserted itself through TCollectionItem's constructor; Add does
  // not insert it. One made elsewhere is deleted before the exception.
  if (item->FCollection != this) {
    delete item;
    throw Exception("The item factory of " + FItemClassName +
                    " did not create into the collection");
  }
  return item;
}

void TCollection::Clear() {
  if (FItems.empty())
    return;
  // Holding updates turns one notice per deleted item into a single one; an empty collection sends
  // none.
  BeginUpdate();
  while (!FItems.empty())
    delete FItems.back();
  EndUpdate();
}

void TCollection::Delete(int index) {
  delete Items(index);
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count())
    ListIndexError(index);
  return FItems[static_cast<size_t>(index)];
}

void TCollection::Assign(const TPersistent& source) {
  const auto* collection = dynamic_cast<const TCollection*>(&source);
  if (!collection) {
    TPersistent::Assign(source);
    return;
  }
  // Clearing first would destroy the very items to be copied.
  if (collection == this)
    return;
  BeginUpdate();
  try {
    Clear();
    for (const TCollectionItem* item : collection->FItems)
      Add()->Assign(*item);
  } catch (...) {
    // Releases the hold on failure too, or the collection would stay silent from then on. Items
    // added so far remain.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::EndUpdate() {
  if (FUpdateCount == 0)
    return;
  // Only the outermost call sends the notice: going from 2 to 1 sends nothing, from 1 to 0 one. An
  // unmatched call is ignored above.
  if (--FUpdateCount == 0)
    Changed(nullptr);
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::InsertItem(TCollectionItem* item) {
  FItems.push_back(item);
  Changed(nullptr);
}

void TCollection::RemoveItem(TCollectionItem* item) {
  // From the back: a collection being cleared or destroyed removes its last item first.
  const auto it = std::find(FItems.rbegin(), FItems.rend(), item);
  if (it == FItems.rend())
    return;
  FItems.erase(std::next(it).base());
  item->FCollection = nullptr;
  Changed(nullptr);
}

void TCollection::Changed(TCollectionItem* item) {
  // Changes made during a hold are not queued, which is why EndUpdate reports all items with null.
  if (FUpdateCount == 0)
    Update(item);
}

// TStrings

int TStrings::Add(const std::string& value) {
  const int index = Count();
  Insert(index, value);
  return index;
}

std::string TStrings::Text() const {
  std::string text;
  for (int i = 0; i < Count(); ++i)
    text += Get(i) + "\n";
  return text;
}

void TStrings::SetText(const std::string& text) {
  Clear();
  size_t start = 0;
  // A closing line break adds no empty line: "a\n" gives one line, "a\n\n" gives "a" and an empty
  // one. Text() therefore reads back as the same lines, if none contains a break.
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      Add(text.substr(start));
      break;
    }
    Add(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n')
      ++start;
  }
}

std::string TStrings::Names(int index) const {
  const std::string line = Get(index);
  const size_t equals = line.find('=');
  return equals == std::string::npos ? std::string() : line.substr(0, equals);
}

int TStrings::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string line = Get(i);
    const size_t equals = line.find('=');
    if (equals != std::string::npos && SameText(line.substr(0, equals), name))
      return i;
  }
  return -1;
}

std::string TStrings::GetValue(const std::string& name) const {
  const int index = IndexOfName(name);
  if (index < 0)
    return std::string();
  const std::string line = Get(index);
  // IndexOfName accepts only lines with "=", so find succeeds here; "a=b=c" gives "b=c".
  return line.substr(line.find('=') + 1);
}

// An empty value keeps the line, as "name=". Replacing a line also takes over the spelling of name
// given here.
void TStrings::SetValue(const std::string& name, const std::string& value) {
  const int index = IndexOfName(name);
  if (index < 0) {
    Add(name + "=" + value);
  } else {
    Put(index, name + "=" + value);
  }
}

int TStrings::IndexOf(const std::string& value) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameText(Get(i), value))
      return i;
  }
  return -1;
}

void TStrings::Assign(const TPersistent& source) {
  const auto* strings = dynamic_cast<const TStrings*>(&source);
  if (!strings) {
    TPersistent::Assign(source);
    return;
  }
  if (strings == this)
    return;
  // Reads every line before Clear, so a source that draws on this list is still copied whole.
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(strings->Count()));
  for (int i = 0; i < strings->Count(); ++i)
    lines.push_back(strings->Get(i));
  Clear();
  for (const std::string& line : lines)
    Add(line);
}

// TStringList

void TStringList::CheckIndex(int index, int limit) const {
  if (index < 0 || index >= limit)
    ListIndexError(index);
}

std::string TStringList::Get(int index) const {
  CheckIndex(index, Count());
  return FItems[static_cast<size_t>(index)];
}

void TStringList::Put(int index, const std::string& value) {
  CheckIndex(index, Count());
  FItems[static_cast<size_t>(index)] = value;
}

void TStringList::Insert(int index, const std::string& value) {
  // One more than the count is allowed as limit, so that index Count() appends, as Add does: with
  // 3 lines, 0 to 3 are valid.
  CheckIndex(index, Count() + 1);
  FItems.insert(FItems.begin() + index, value);
}

void TStringList::Delete(int index) {
  CheckIndex(index, Count());
  FItems.erase(FItems.begin() + index);
}

}  // namespace merivo
