// TComponent, layout value helpers and the class registry.
#include "platform/ui/classes.h"

#include <algorithm>

#include "platform/base/codepage.h"

namespace platform {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) owner_->InsertComponent(this);
}

// destroying_ is set first so that owned and notified components can see Destroying() during
// teardown. Owned components are deleted from the back: each one's destructor calls
// RemoveComponent on this owner, which erases it from components_, and that is what lets the loop
// end.
TComponent::~TComponent() {
  destroying_ = true;
  // Owned components go first, last created first.
  while (!components_.empty()) {
    TComponent* c = components_.back();
    delete c;  // its destructor removes it from components_
  }
  // The list is copied and cleared before anyone is told. Each component on it then drops this one
  // from its own list, so it will not later notify a dead component, and receives opRemove.
  std::vector<TComponent*> notify = freeNotifies_;
  freeNotifies_.clear();
  for (TComponent* c : notify) {
    c->RemoveFreeNotification(this);
    c->Notification(this, TOperation::opRemove);
  }
  // Leaving the owner comes last. RemoveComponent then tells the owner and each remaining sibling
  // with opRemove.
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TComponent::SetName(const std::string& name) { name_ = name; }

// An empty name never matches, so unnamed components cannot be found by "". The scan is linear and
// the first match in insertion order wins when names repeat.
TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_) {
    if (AnsiCompareText(c->name_, name) == 0) return c;
  }
  return nullptr;
}

// This always throws. otherClass picks between the wrong-class and the missing message, and an
// unnamed owner reads as "the owner".
void TComponent::ComponentNotFound(const std::string& name, bool otherClass) const {
  std::string where = name_.empty() ? std::string("the owner") : name_;
  throw EComponentNotFound(otherClass ? name + " of " + where + " is not of the class asked for"
                                      : "no component named " + name + " in " + where);
}

// The owner is told first, then every other owned component; the new component is not told about
// itself.
void TComponent::InsertComponent(TComponent* c) {
  components_.push_back(c);
  Notification(c, TOperation::opInsert);
  for (TComponent* other : components_) {
    if (other != c) other->Notification(c, TOperation::opInsert);
  }
}

// The loop runs over a copy because a Notification handler may change components_. A pointer that
// was not in the list still produces the notifications.
void TComponent::RemoveComponent(TComponent* c) {
  components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
  Notification(c, TOperation::opRemove);
  for (TComponent* other : std::vector<TComponent*>(components_)) other->Notification(c, TOperation::opRemove);
}

void TComponent::Notification(TComponent*, TOperation) {}

// The link goes both ways: each side lists the other, so whichever is destroyed first notifies the
// survivor and takes itself out of the survivor's list. Null and self are ignored, and a repeated
// call adds no duplicate.
void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
    freeNotifies_.push_back(component);
  if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
      component->freeNotifies_.end())
    component->freeNotifies_.push_back(this);
}

// This removes only this side's entry; the destructor calls it on the other side.
void TComponent::RemoveFreeNotification(TComponent* component) {
  freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component),
                      freeNotifies_.end());
}

// Only Tag is known at this level. Derived classes end their own chains here, and false tells the
// loader the property is unknown.
bool TComponent::SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                                   const TEventTable&) {
  if (name == "Tag") {
    Tag = LayoutInt(value);
    return true;
  }
  return false;
}

int LayoutInt(const TLayoutValue& v) {
  if (v.kind != TLayoutValue::Kind::Integer) throw EFormLayoutError("number expected");
  // The layout integer is wider than int, so a value such as 3000000000 is rejected rather than
  // truncated.
  if (v.integer < INT32_MIN || v.integer > INT32_MAX) throw EFormLayoutError("number out of range");
  return static_cast<int>(v.integer);
}

double LayoutFloat(const TLayoutValue& v) {
  if (v.kind == TLayoutValue::Kind::Float) return v.number;
  // An integer is accepted as a float, e.g. 2 becomes 2.0.
  if (v.kind == TLayoutValue::Kind::Integer) return static_cast<double>(v.integer);
  throw EFormLayoutError("number expected");
}

const std::string& LayoutBytes(const TLayoutValue& v) {
  if (v.kind != TLayoutValue::Kind::Binary) throw EFormLayoutError("binary {...} value expected");
  // The reference points into v and is valid only while v lives.
  return v.text;
}

bool LayoutBool(const TLayoutValue& v) {
  // Only identifiers count, compared without letter case; a quoted string "True" is rejected.
  if (v.kind == TLayoutValue::Kind::Ident) {
    if (AnsiCompareText(v.text, "True") == 0) return true;
    if (AnsiCompareText(v.text, "False") == 0) return false;
  }
  throw EFormLayoutError("True or False expected");
}

std::string LayoutString(const TLayoutValue& v) {
  if (v.kind != TLayoutValue::Kind::String) throw EFormLayoutError("string expected");
  return v.text;
}

std::string LayoutIdent(const TLayoutValue& v) {
  if (v.kind != TLayoutValue::Kind::Ident) throw EFormLayoutError("name expected");
  return v.text;
}

TColor LayoutColor(const TLayoutValue& v) {
  // An integer is taken as the colour value as it stands; otherwise the identifier must be a
  // colour name known to ColorFromName.
  if (v.kind == TLayoutValue::Kind::Integer) return static_cast<TColor>(v.integer);
  TColor c = 0;
  if (v.kind == TLayoutValue::Kind::Ident && ColorFromName(v.text.c_str(), c)) return c;
  throw EFormLayoutError("colour expected");
}

std::vector<std::string> LayoutStrings(const TLayoutValue& v) {
  if (v.kind != TLayoutValue::Kind::List) throw EFormLayoutError("list of strings expected");
  std::vector<std::string> out;
  // Each item must be a string; the first item that is not one throws.
  for (const auto& item : v.list) out.push_back(LayoutString(item));
  return out;
}

namespace {
std::map<std::string, TComponentFactory>& Registry() {
  // The function-local static is built on first use, so registrations made from other files'
  // static initializers find it constructed.
  static std::map<std::string, TComponentFactory> registry;
  return registry;
}
}  // namespace

void RegisterComponentClass(const std::string& className, TComponentFactory factory) {
  // A duplicate name throws and the first factory stays registered.
  if (!Registry().emplace(className, std::move(factory)).second)
    throw std::logic_error("component class " + className + " registered twice");
}

bool IsComponentClassRegistered(const std::string& className) { return Registry().count(className) != 0; }

TComponent* CreateComponentByClass(const std::string& className, TComponent* owner) {
  auto it = Registry().find(className);
  if (it == Registry().end()) throw EFormLayoutError("unknown class " + className);
  // The factory receives the owner, so the new component joins the owner's list through the
  // TComponent constructor.
  return it->second(owner);
}

}  // namespace platform
