// The meal planner: recipes of the open cookbook put on days of a month calendar under a
// meal type. The plan is the memo's text (planning/meal_plan.h); every planned recipe is
// marked in the main window, plans are saved as ".PLN" files and reopened (marking their
// recipes again), and the plan prints as a report.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/trace_form.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

namespace widgets {
class TEsCalendar;
}
namespace reports {
class TBaseReport;
}

namespace app {

class Tmealtype;

// What the planner reaches of the main window.
struct PlannerHost {
  // Reads the main window's current recipe into CurRecipe; false when there is none.
  std::function<bool()> FetchCurrentRecipe;
  // Toggles the current recipe's mark.
  std::function<void()> MarkUnmark;
  // Puts the list back on the current recipe's key and redraws it (marks changed).
  std::function<void()> ReturnToCurrentRecipe;
  // Redraws the list's page.
  std::function<void()> RedrawList;
  std::function<void(const std::string& topic)> ShowHelp;
};

inline constexpr int kPlannerHelpContext = 3138;

class TCalDialog : public TTraceForm {
 public:
  // `mealType` is the meal type dialog (owned by the caller).
  TCalDialog(platform::TComponent* owner, Tmealtype* mealType, PlannerHost host);
  ~TCalDialog() override;

  widgets::TEsCalendar* PlanCalendar;
  platform::TMemo* Memo1;
  platform::TButton* Addbtn;
  platform::TButton* removebtn;
  platform::TButton* DeletAllbtn;
  platform::TButton* Printbtn;
  platform::TButton* Closebtn;
  platform::TMainMenu* MainMenu1;
  platform::TMenuItem* Open1;
  platform::TMenuItem* SaveAs1;
  platform::TMenuItem* Help1;

  void AddbtnClick(platform::TObject* Sender);
  void removebtnClick(platform::TObject* Sender);
  void DeletAllbtnClick(platform::TObject* Sender);
  void PrintbtnClick(platform::TObject* Sender);
  void ClosebtnClick(platform::TObject* Sender);
  void Open1Click(platform::TObject* Sender);
  void SaveAs1Click(platform::TObject* Sender);
  void Help1Click(platform::TObject* Sender);
  void FormKeyDown(platform::TObject* Sender, uint16_t& Key, platform::TShiftState Shift);
  void FormResize(platform::TObject* Sender);
  void FormActivate(platform::TObject* Sender);

  // Empties the plan (the main window's "Clear All Marks" and "Rebuild").
  void ClearPlan();
  // Puts `reference` into the main window's marks unless it is there already.
  void MarkPlanRecipe(int32_t reference);
  // The report body (PlannerReport2Print).
  void PlannerReport2Print(reports::TBaseReport* report);
  // The selected day as a day number.
  int32_t SelectedDay() const;

 private:
  std::vector<std::string> Plan() const;
  void SetPlan(const std::vector<std::string>& plan);
  void MarkPlanRecipes();
  void PlannerHeading(reports::TBaseReport& report, double titleSize, double bodySize);

  Tmealtype* mealType_;
  PlannerHost host_;
};

}  // namespace app
