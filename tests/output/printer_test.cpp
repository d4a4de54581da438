#include <cstdlib>
#include <fstream>
#include <string>

#include "console/fake_lp.h"
#include "console/lp_printer.h"
#include "editor/key_loop.h"
#include "output/tab_output.h"
#include "output/viewer.h"
#include "shell/main_sequence.h"
#include "support/fixture.h"

namespace fq::test {
namespace {

// The in-memory console with a printer that can also fail at its close, that notes the
// screen while the first row is written, and that can be switched to the lp spooler.
class PrinterConsole : public MemoryConsole {
 public:
  int PrinterOpen() override { return Lp ? Lp->Open() : MemoryConsole::PrinterOpen(); }
  int PrinterWrite(std::string_view bytes) override {
    if (ScreenAtFirstWrite.empty()) {
      for (int row = 1; row <= ScreenRows; ++row) {
        std::string s;
        for (int col = 1; col <= ScreenCols; ++col)
          s += static_cast<char>(Scr.GetCell(col, row).Ch);
        ScreenAtFirstWrite.push_back(s);
      }
    }
    return Lp ? Lp->Write(bytes) : MemoryConsole::PrinterWrite(bytes);
  }
  int PrinterClose() override {
    const int error = Lp ? Lp->Close() : MemoryConsole::PrinterClose();
    return error != 0 ? error : CloseError;
  }

  LpPrinter* Lp = nullptr;
  int CloseError = 0;
  std::vector<std::string> ScreenAtFirstWrite;
};

class Printing : public ::testing::Test {
 protected:
  Printing() : p(con) {
    con.Files.Dir = dir.Path();
    StartUp(p);
    SetUpEditor(p);
    try {
      EditorPass(p);
    } catch (const KeysExhausted&) {
    }
    editor = con.Scr.Cells();
  }

  // Prints text; true when it ended, false when it waits for a key.
  bool Print(std::string_view text) {
    try {
      PrintTab(p, text);
    } catch (const KeysExhausted&) {
      return false;
    }
    return true;
  }

  std::string Row(int row) const {
    std::string s;
    for (int col = 1; col <= ScreenCols; ++col)
      s += static_cast<char>(con.Scr.GetCell(col, row).Ch);
    return s;
  }
  bool ShowsDeviceFault() const {
    return Row(5).substr(21, 20) == "        Error!      " &&
           Row(6).substr(21, 20) == "Device Fault, Please" &&
           Row(7).substr(21, 20) == "   Check Hardware!  ";
  }

  TempDir dir;
  PrinterConsole con;
  Program p;
  std::array<Cell, ScreenCols * ScreenRows> editor{};
};

std::string Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    text += " e:" + std::to_string(i) + "--|";
    text += i % 50 == 0 ? "\r\n\f" : "\r\n";
  }
  return text;
}

// What the printer receives for Lines(n): each line padded to 79 and CR LF, no form feed.
std::string PrintedLines(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) {
    std::string row = " e:" + std::to_string(i) + "--|";
    row.resize(79, ' ');
    out += row + "\r\n";
  }
  return out;
}

std::string Row79(std::string s) {
  s.resize(79, ' ');
  return s + "\r\n";
}

TEST_F(Printing, SendsEachRowAs79CharactersAndCrLfWithoutFormFeeds) {
  std::string longLine;
  for (int i = 0; i < 130; ++i) longLine += static_cast<char>('a' + i % 26);
  const std::string text = "NONAME.TAB\r\n\r\n\f e:\xB3-\xC4-|\r\n" + std::string(79, '7') +
                           "\r\n" + std::string(80, '8') + "\r\n" + longLine + "\r\n\r\n\f";
  con.Type("x");
  ASSERT_TRUE(Print(text));
  EXPECT_EQ(con.Printed, Row79("NONAME.TAB") + Row79("") + Row79(" e:\xB3-\xC4-|") +
                             Row79(std::string(79, '7')) + Row79(std::string(79, '8')) +
                             Row79(longLine.substr(0, 79)) + Row79(""));
  EXPECT_EQ(con.PrinterWrites, 7);
  EXPECT_FALSE(con.PrinterIsOpen);
  // Box 3 stood over the editor while the rows went out; afterwards the editor is back,
  // and the key typed ahead is still the editor's.
  ASSERT_FALSE(con.ScreenAtFirstWrite.empty());
  EXPECT_EQ(con.ScreenAtFirstWrite[10].substr(46, 19), "  Printing TAB...  ");
  EXPECT_EQ(con.ScreenAtFirstWrite[11].substr(46, 19), "   Please Wait!    ");
  EXPECT_EQ(con.Scr.Cells(), editor);
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(p.Win.MenuState, MenuStateStay);
  EXPECT_EQ(con.QueuedKeys(), 1u);
}

TEST_F(Printing, PrintsEveryRowOfALongText) {
  ASSERT_TRUE(Print(Lines(1500)));
  EXPECT_EQ(con.Printed, PrintedLines(1500));
}

TEST_F(Printing, ADeviceFaultStopsAtTheFailingRowAndShowsBox4UntilAKey) {
  struct Case {
    int FailAtWrite;
    int OpenError;
    int CloseError;
    int RowsPrinted;
  };
  const Case cases[] = {
      {1, 0, 0, 0},
      {4, 0, 0, 3},
      {0, 5, 0, 0},
      {0, 0, 5, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.FailAtWrite << "/" << c.OpenError << "/" << c.CloseError);
    con.PrinterFailAtWrite = c.FailAtWrite;
    con.PrinterOpenError = c.OpenError;
    con.CloseError = c.CloseError;
    con.ClearKeys();
    ASSERT_FALSE(Print(Lines(10)));
    EXPECT_TRUE(ShowsDeviceFault());
    EXPECT_EQ(con.Printed, PrintedLines(c.RowsPrinted));
    EXPECT_LE(con.PrinterWrites, c.RowsPrinted + 1);
    // Box 4 is the only window: box 3 has gone.
    EXPECT_EQ(p.Win.WindowDepth, 1);

    p.Win.WindowDepth = 0;
    con.Scr.Cells() = editor;
    con.PushExtended(Key::Down);
    con.Type("x");
    ASSERT_TRUE(Print(Lines(10)));
    EXPECT_EQ(con.Scr.Cells(), editor);
    EXPECT_EQ(p.Win.WindowDepth, 0);
    // The key that closed the box is used up, both of its bytes.
    ASSERT_EQ(con.QueuedKeys(), 1u);
    EXPECT_EQ(con.ReadKey(), 'x');
  }
}

TEST_F(Printing, GoesToTheSpoolerThroughLp) {
  FakeLp lp(RecordingLp);
  LpPrinter printer;
  con.Lp = &printer;
  ASSERT_TRUE(Print(Lines(1000)));
  EXPECT_EQ(lp.Job(), PrintedLines(1000));
  EXPECT_EQ(lp.Job().find('\f'), std::string::npos);
  EXPECT_EQ(con.Scr.Cells(), editor);
}

TEST_F(Printing, ASpoolerThatFailsOrIsMissingIsADeviceFault) {
  const char* bodies[] = {"cat > /dev/null; exit 1", "exit 1", nullptr};
  for (const char* body : bodies) {
    SCOPED_TRACE(body ? body : "no lp");
    std::optional<FakeLp> lp;
    if (body)
      lp.emplace(body);
    else
      lp.emplace("", true);
    LpPrinter printer;
    con.Lp = &printer;
    con.Type("k");
    ASSERT_TRUE(Print(Lines(3000)));
    EXPECT_EQ(con.QueuedKeys(), 0u);
    ASSERT_FALSE(Print(Lines(5)));
    EXPECT_TRUE(ShowsDeviceFault());
    p.Win.WindowDepth = 0;
    con.Scr.Cells() = editor;
  }
}

// The end-to-end printing script runs this against a private print spooler: a long TAB
// text goes through lp, and the text is left in a file for the script to check the job by.
TEST_F(Printing, ThroughTheSystemSpooler) {
  const char* textFile = std::getenv("FQ_SPOOLER_TEXT");
  if (!textFile) GTEST_SKIP() << "needs a print spooler: run by tests/e2e/print_cups.sh";
  std::string text = "NONAME.TAB\r\n\r\n\f";
  for (int i = 1; i <= 1200; ++i) {
    text += " e:" + std::to_string(i) + "-\xB3-\xC4" +
            std::string(static_cast<std::size_t>(i % 97), '-');
    text += i % 66 == 0 ? "|\r\n\f" : "|\r\n";
  }
  std::ofstream(textFile, std::ios::binary) << text;
  LpPrinter printer;
  con.Lp = &printer;
  ASSERT_TRUE(Print(text)) << "the spooler refused the job";
  EXPECT_EQ(con.Scr.Cells(), editor);
}

}  // namespace
}  // namespace fq::test
