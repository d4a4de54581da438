// The TAB commands meet the limits of the real system: a spooler that hangs, and an
// address-space limit.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "console/fake_lp.h"
#include "console/lp_printer.h"
#include "output/tab_output.h"
#include "support/fixture.h"
#include "ui/window_stack.h"

namespace fq::test {
namespace {

// The first item's text of the box at this place, on the top window.
bool ShowsBox(const Program& p, int left, int top, std::string_view item) {
  std::string row;
  for (std::size_t i = 0; i < item.size(); ++i)
    row += static_cast<char>(p.Con.Scr.GetCell(left + 2 + static_cast<int>(i), top + 1).Ch);
  return p.Win.WindowDepth >= 1 && row == item;
}

class Limits : public ProgramTest {};

TEST_F(Limits, ASpoolerThatHangsIsTheDeviceFaultAndIsEnded) {
  const char* bodies[] = {"exec sleep 1000", "cat > /dev/null; exec sleep 1000"};
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    FakeLp lp(body);
    LpPrinter spooler;
    spooler.TimeLimitMs = 300;
    con.Spooler = &spooler;
    RunEditor();
    bool waits = false;
    try {
      OutputTab(p, 3);
    } catch (const KeysExhausted&) {
      waits = true;
    }
    EXPECT_TRUE(waits);
    EXPECT_TRUE(ShowsBox(p, 20, 4, "        Error!      "));
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    while (p.Win.WindowDepth > 0) PopWindow(p);
    con.Spooler = nullptr;
  }
}

TEST_F(Limits, AnAddressSpaceLimitLeavesTooLittleForTheViewer) {
  con.RealFreeMemory = true;
  RunEditor();
  // Room for a little, not for the viewer's page.
  EXPECT_TRUE(UnderAddressSpaceLimit(100000, [&] {
    bool box5 = false;
    try {
      OutputTab(p, 2);
    } catch (const KeysExhausted&) {
      box5 = ShowsBox(p, 50, 10, "Not enough memory to");
    }
    return box5;
  }));
  // Without the limit the viewer opens.
  bool viewer = false;
  try {
    OutputTab(p, 2);
  } catch (const KeysExhausted&) {
    viewer = Row(1).find("Viewing Output Tab") != std::string::npos;
  }
  EXPECT_TRUE(viewer);
}

TEST_F(Limits, MemoryThatRunsOutOnTheWayIsBoxFiveNotAnEnd) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer ends the program when memory runs out";
#endif
  // The largest song at the narrowest line width and the widest staff space: a text of
  // some 300 KB and a viewer's page of over 100000 rows.
  RunEditor();
  p.Song.LineCount = 16;
  p.Song.SongLength = 3000;
  for (int line = 1; line <= 16; ++line) p.Song.LineTuning[line] = 22;
  p.Song.FillLines(16);
  p.Prefs.LineWidth = 10;
  p.Prefs.StaffSpace = 255;
  con.RealFreeMemory = true;
  for (std::uint8_t mode : {2, 3}) {
    SCOPED_TRACE(int{mode});
    // Room enough for the check and the text, not for the page.
    EXPECT_TRUE(UnderAddressSpaceLimit(4 << 20, [&] {
      const auto screen = con.Scr.Cells();
      bool box5 = false;
      try {
        OutputTab(p, mode);
      } catch (const KeysExhausted&) {
        box5 = ShowsBox(p, 50, 10, "Not enough memory to") && p.Win.WindowDepth == 1;
        PopWindow(p);
      }
      // Afterwards the screen is the editor's as it was.
      return box5 && con.Scr.Cells() == screen && con.Printed.empty();
    }));
  }
}

}  // namespace
}  // namespace fq::test
