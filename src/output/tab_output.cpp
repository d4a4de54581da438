#include "output/tab_output.h"

#include <new>

#include "core/program.h"
#include "core/tab_text.h"
#include "output/viewer.h"
#include "ui/message_box.h"
#include "ui/run_window.h"

namespace fq {
namespace {

// Free memory the output commands want before they start: the text alone for Create, the
// text and the viewer's page for View and Print.
constexpr std::uint64_t MemoryForText = 51000;
constexpr std::uint64_t MemoryForPage = 115000;

}  // namespace

void OutputTab(Program& p, std::uint8_t mode) {
  const bool withPage = mode == 2 || mode == 3;
  if (p.Con.FreeMemory() < (withPage ? MemoryForPage : MemoryForText)) {
    ShowMessageBoxUntilKey(p, 5, false);
    p.Win.MenuState = MenuStateExit;
    return;
  }
  // Memory that runs out on the way, whatever the check saw (the text and the viewer's
  // page of a long song at a narrow line width and a wide staff space are large), is the
  // same message: never an end of the program.
  const int depth = p.Win.WindowDepth;
  try {
    OpenMessageBox(p, 2);
    std::string text = BuildTabText(p);
    CloseMessageBox(p);
    if (mode == 1) {
      const std::string name = TabFileName(p.SongName());
      // The text the song was imported from is not replaced unasked.
      if (p.Con.Files.SameFile(name, p.ImportedFrom) && !AskYes(p, OverwriteQuestion)) {
        p.Win.MenuState = MenuStateExit;
        return;
      }
      if (p.Con.Files.WriteFileAtomic(name, text.data(), text.size()) != 0)
        ShowMessageBoxUntilKey(p, 1, true);
    } else if (mode == 2) {
      ViewTab(p, text);
    } else if (mode == 3) {
      PrintTab(p, text);
    }
  } catch (const std::bad_alloc&) {
    while (p.Win.WindowDepth > depth) CloseMessageBox(p);
    ShowMessageBoxUntilKey(p, 5, false);
  }
  p.Win.MenuState = MenuStateExit;
}

}  // namespace fq
