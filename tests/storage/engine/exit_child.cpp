// A program that ends with a fileblock still open, for the exit-order test: the engine's
// exit procedure must close it cleanly at program end, after every static the program
// made has been destroyed. Usage: engine_exit_child <folder>. Exit status 0 when every
// engine call before the end succeeded.
#include <cstdio>
#include <string>
#include <vector>

#include "storage/engine/isam.h"

using namespace storage;

namespace {

bool Fill(IsamFileBlockPtr fb, int records) {
  std::vector<uint8_t> record(64, 0);
  for (int i = 0; i < records && IsamStatus.Ok; ++i) {
    int32_t ref = 0;
    BTAddRec(fb, ref, record.data());
    if (IsamStatus.Ok) BTAddKey(fb, 1, ref, "key " + std::to_string(1000 + i));
  }
  if (IsamStatus.Ok) {
    int32_t ref = 0;
    const std::string text(300, 'v');  // several sections
    BTAddVariableRec(fb, ref, text.data(), uint16_t(text.size()));
  }
  return IsamStatus.Ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  IsamUnitInit();
  IsamInit(0, 16);
  IsamKeyDescrArr keys{};
  keys[0] = {20, true};
  IsamFileBlockPtr closed = nullptr, open = nullptr;
  for (const char* name : {"/CLOSED", "/OPEN"}) {
    BTCreateFileBlock(folder + name, 64, 1, keys);
    if (!IsamStatus.Ok) return 3;
  }
  BTOpenFileBlock(closed, folder + "/CLOSED", false, false, false, false);
  if (!IsamStatus.Ok || !BTSetVariableRecBuffer(closed) || !Fill(closed, 200)) return 4;
  BTCloseFileBlock(closed);
  if (!IsamStatus.Ok) return 5;
  BTOpenFileBlock(open, folder + "/OPEN", false, false, false, false);
  if (!IsamStatus.Ok || !Fill(open, 200)) return 6;
  std::puts("leaving a fileblock open");
  return 0;  // the exit procedure closes OPEN
}
