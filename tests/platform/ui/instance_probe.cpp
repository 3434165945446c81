// A small program on the instance guard, started as separate processes by
// instance_guard_test.cpp. The first copy prints "first", shows a main form and runs the
// message loop, printing "activated <n>" (n: the ForwardResult) for each later copy that
// asks it to come forward. A later copy prints "second asked" (or "second alone" when no
// copy answered) and ends at once with success.
#include <cstdio>

#include "platform/ui/forms.h"
#include "platform/ui/single_instance.h"

int main(int argc, char** argv) {
  using namespace platform;
  TApplication::Initialize(argc, argv);
  InstanceGuard guard(InstanceName());
  if (!guard.IsOnlyInstance()) {
    std::printf("second %s\n", guard.ActivateRunningInstance() ? "asked" : "alone");
    return 0;
  }
  guard.OnActivate = [] {
    std::printf("activated %d\n", static_cast<int>(BringProgramForward()));
    std::fflush(stdout);
  };
  guard.Listen();
  TForm main(nullptr);
  main.LoadLayoutText("object Main: TMain\n  Caption = 'Probe'\n  ClientWidth = 200\n  ClientHeight = 100\nend\n");
  std::printf("first\n");
  std::fflush(stdout);
  Application().Run(&main);
  return 0;
}
