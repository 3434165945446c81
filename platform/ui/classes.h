// The component model: TObject, TComponent (owner, Name, Tag, FindComponent, notifications),
// the event types of the class library, and the per-form table that binds handler names of
// a layout to the form's handlers.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/form_layout.h"
#include "platform/ui/wintypes.h"

namespace platform {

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
  template <class T>
  T* Find(const std::string& name) const {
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
bool LayoutBool(const TLayoutValue& v);
std::string LayoutString(const TLayoutValue& v);
std::string LayoutIdent(const TLayoutValue& v);
TColor LayoutColor(const TLayoutValue& v);
std::vector<std::string> LayoutStrings(const TLayoutValue& v);

// Classes creatable from layouts, by class name. The layer registers its own; later
// libraries register theirs (the record browser, the data table, the controller ...).
using TComponentFactory = std::function<TComponent*(TComponent* owner)>;
void RegisterComponentClass(const std::string& className, TComponentFactory factory);
TComponent* CreateComponentByClass(const std::string& className, TComponent* owner);

}  // namespace platform
