// The component model: TObject, TComponent (owner, Name, Tag, FindComponent, notifications),
// the event types of the class library, and the per-form table that binds handler names of
// a layout to the form's handlers.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/form_layout.h"
#include "platform/ui/wintypes.h"

namespace platform {

// Raised by TComponent::Find for a name that is missing or of another class.
class EComponentNotFound : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class TObject {
 public:
  virtual ~TObject() = default;
};

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TTabChangeEvent = std::function<void(TObject* Sender, int NewTab, bool& AllowChange)>;

// Handlers of one form by name, for the events of its layout. Each handler is kept with its
// exact event type; binding a name to an event of another type is an error.
class TEventTable {
 public:
  template <class Event>
  void Add(const std::string& name, Event handler) {
    handlers_[name] = std::any(std::move(handler));
  }
  template <class Event>
  Event Get(const std::string& name) const {
    auto it = handlers_.find(name);
    if (it == handlers_.end()) throw EFormLayoutError("no handler named " + name);
    const Event* e = std::any_cast<Event>(&it->second);
    if (e == nullptr) throw EFormLayoutError("handler " + name + " does not fit this event");
    return *e;
  }
  bool Has(const std::string& name) const { return handlers_.count(name) != 0; }

 private:
  std::map<std::string, std::any> handlers_;
};

enum class TOperation { opInsert, opRemove };

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  virtual void SetName(const std::string& name);
  std::intptr_t Tag = 0;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int i) const { return components_.at(static_cast<size_t>(i)); }
  // The owned component of that name (compared without letter case), or null.
  TComponent* FindComponent(const std::string& name) const;
  // The owned component of that name and class. Find raises EComponentNotFound when there
  // is none or it is of another class (a form's fields must all be there); TryFind answers
  // null instead, for components that may be missing.
  template <class T>
  T* Find(const std::string& name) const {
    T* found = TryFind<T>(name);
    if (found == nullptr) ComponentNotFound(name, FindComponent(name) != nullptr);
    return found;
  }
  template <class T>
  T* TryFind(const std::string& name) const {
    return dynamic_cast<T*>(FindComponent(name));
  }

  // Told about components inserted into or removed from the owner, and about removal of
  // components registered through FreeNotification.
  virtual void Notification(TComponent* component, TOperation operation);
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  bool Loading() const { return loading_; }
  bool Destroying() const { return destroying_; }

  // Layout loading: a property of the layout, with the form's handler table for events.
  // Answers false for a property this class does not know.
  virtual bool SetLayoutProperty(const std::string& name, const TLayoutValue& value,
                                 const TEventTable& events);
  // Called once after every component of the layout has its properties.
  virtual void Loaded() { loading_ = false; }
  void BeginLoading() { loading_ = true; }
  // A layout nests `child` inside this component's object (menu items in menus). Answers
  // false when this class takes no such children.
  virtual bool AddLayoutChild(TComponent* child) {
    (void)child;
    return false;
  }

 protected:
  void MarkDestroying() { destroying_ = true; }

 private:
  [[noreturn]] void ComponentNotFound(const std::string& name, bool otherClass) const;
  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);

  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  bool loading_ = false;
  bool destroying_ = false;
};

// Layout value helpers for SetLayoutProperty implementations (throw EFormLayoutError).
int LayoutInt(const TLayoutValue& v);
// A float, or an integer taken as one.
double LayoutFloat(const TLayoutValue& v);
// The bytes of a binary {...} value.
const std::string& LayoutBytes(const TLayoutValue& v);
bool LayoutBool(const TLayoutValue& v);
std::string LayoutString(const TLayoutValue& v);
std::string LayoutIdent(const TLayoutValue& v);
TColor LayoutColor(const TLayoutValue& v);
std::vector<std::string> LayoutStrings(const TLayoutValue& v);
// The named value of `table` (enum names of a property); an error names the property's
// value when it is not there.
template <class E, size_t N>
E LayoutEnum(const TLayoutValue& v, const std::pair<const char*, E> (&table)[N]) {
  std::string id = LayoutIdent(v);
  for (const auto& [name, value] : table) {
    if (id == name) return value;
  }
  throw EFormLayoutError("unknown value " + id);
}

// Classes creatable from layouts, by class name. The layer registers its own; later
// libraries register theirs (the record browser, the data table, the controller ...),
// once for the whole program: a second registration of a name raises std::logic_error.
using TComponentFactory = std::function<TComponent*(TComponent* owner)>;
void RegisterComponentClass(const std::string& className, TComponentFactory factory);
bool IsComponentClassRegistered(const std::string& className);
TComponent* CreateComponentByClass(const std::string& className, TComponent* owner);

}  // namespace platform
