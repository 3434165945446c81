// The incremental search list: an edit above a sorted list box. A short time after the
// last key in the edit, the list jumps to the first item that begins with the typed text,
// centres it and, with ShowResults, completes the edit with the rest of the item,
// selected so that typing on replaces it. The delay runs on the controller's timer pool.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/ui/controller.h"
#include "platform/ui/stdctrls.h"

namespace controls {

class TOvcBaseISE : public platform::TEdit {
 public:
  explicit TOvcBaseISE(platform::TComponent* owner);
  ~TOvcBaseISE() override;

  bool AutoSearch = true;
  bool CaseSensitive = false;
  int32_t KeyDelay() const { return keyDelay_; }
  // Negative values are ignored.
  void SetKeyDelay(int32_t ms);
  bool ShowResults = true;
  TOvcController* Controller() const { return controller_; }
  void SetController(TOvcController* c) { controller_ = c; }
  // True while a search waits for its delay.
  bool SearchPending() const { return trigger_ >= 0; }

  // The search itself.
  virtual void DoSearch() = 0;

  bool DoKeyUp(std::uint16_t& key, platform::TShiftState shift) override;
  void Notification(platform::TComponent* component, platform::TOperation operation) override;

 protected:
  // Finds the form's controller; ENoControllerAssigned when there is none.
  void CreateWnd() override;
  // The text in the case the comparisons use.
  std::string ComparisonText(const std::string& s) const;
  // Text set by the search, so that it does not count as typed.
  void SetSearchText(const std::string& text);
  std::string previous_;

 private:
  void Triggered();
  void RemoveTrigger();

  TOvcController* controller_ = nullptr;
  int32_t keyDelay_ = 500;
  int32_t trigger_ = -1;
  std::string searched_;  // the text when the last search ended
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class TOvcSearchListBox : public platform::TListBox {
 public:
  using platform::TListBox::TListBox;
};

class TOvcSearchEdit : public TOvcBaseISE {
 public:
  TOvcSearchEdit(platform::TComponent* owner, TOvcSearchListBox* list);
  void DoSearch() override;

 private:
  TOvcSearchListBox* list_;
};

class TOvcSearchList : public TOvcBase {
 public:
  explicit TOvcSearchList(platform::TComponent* owner);

  TOvcSearchEdit& Edit() const { return *edit_; }
  TOvcSearchListBox& ListBox() const { return *list_; }
  platform::TStringList& Items() const { return list_->Items(); }
  int ItemIndex() const { return list_->ItemIndex(); }
  void SetItemIndex(int i) { list_->SetItemIndex(i); }
  // Focusing the list (by its form, or by Tab) puts the keyboard in the edit, where typing
  // searches.
  void SetFocus() override;

  bool SetLayoutProperty(const std::string& name, const platform::TLayoutValue& value,
                         const platform::TEventTable& events) override;
  void Loaded() override;

 protected:
  void CreateWnd() override;
  void BoundsChanged() override;
  void Paint() override;

 private:
  void LayOut();
  TOvcSearchEdit* edit_;
  TOvcSearchListBox* list_;
};

// Registers "TOvcSearchList" (and the controller) for form layouts.
void RegisterSearchListClasses();

}  // namespace controls
