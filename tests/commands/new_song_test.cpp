#include "commands/new_song.h"

#include <array>
#include <string>
#include <vector>

#include "commands/song_files.h"
#include "support/fixture.h"
#include "ui/window_stack.h"

namespace fq::test {
namespace {

using Tunings = std::array<std::uint8_t, MaxLines + 1>;

// Tunings of lines 1..16 given from line 1; the rest blank.
Tunings Layout(std::initializer_list<std::uint8_t> lines) {
  Tunings t{};
  int i = 1;
  for (auto v : lines) t[i++] = v;
  return t;
}

// The labels by name; HighE and HighC are the lower-case " e:" and " c:".
constexpr std::uint8_t HighE = 5, B = 12, G = 18, D = 25, A = 15, E = 22, HighC = 11;

const std::array<std::string_view, 6> StartSlots = {"",
                                                    "Blank Lines:  3=",
                                                    "Guitar Lines: 6=",
                                                    "Blank Line:   1=",
                                                    "Bass Lines:   4=",
                                                    "Blank Lines:  2="};
constexpr std::string_view None = "None           =";

class NewSongs : public ProgramTest {
 protected:
  void File(std::string_view keys) {
    con.PushExtended(Key::AltF);
    con.Type(keys);
    Continue();
  }
  // The Custom Lines list as the open top window, as it is while the list runs.
  void OpenList() {
    const MenuDef& d = p.Win.MenuDefs[12];
    ASSERT_TRUE(PushWindow(p, d));
  }
  void SetSlots(std::array<std::string_view, 6> slots) {
    for (int i = 1; i <= 5; ++i) p.Win.MenuDefs[12].Items[i] = slots[i];
  }
  std::vector<std::string> OpenSlots() {
    std::vector<std::string> s;
    for (int i = 1; i <= 5; ++i) {
      s.push_back(p.Win.Top().Items[i].Str());
      EXPECT_EQ(p.Win.Top().Items[i], p.Win.MenuDefs[12].Items[i]) << "slot " << i;
    }
    return s;
  }
  // A named, edited song with the cursor away from the start and a technique on.
  void MakeEditedSong() {
    p.Song.At(5, 3) = '7';
    p.Song.SongLength = 40;
    p.Ed.CursorCol = 30;
    p.Ed.CursorLine = 6;
    p.Ed.ViewLeft = 2;
    p.Ed.SavedFlag = 0;
    p.Ed.UntitledFlag = 0;
    p.Ed.TechniqueMode = Technique::Bend;
    p.Ed.TechniqueRepeat = 1;
    p.SongNameItem() = NameItem("OLD.FQS");
    p.LoadNameItem() = NameItem("OLD.FQS");
  }
};

TEST_F(NewSongs, TheFixedLayouts) {
  const struct {
    std::uint8_t Item;
    int Count;
    Tunings Lines;
  } cases[] = {
      {1, 10, Layout({0, 0, 0, HighE, B, G, D, A, E, 0})},
      {2, 16, Layout({0, 0, 0, HighE, B, G, D, A, E, 0, HighE, B, G, D, A, E})},
      {3, 9, Layout({0, 0, 0, G, D, A, E, 0, 0})},
      {4, 16, Layout({0, 0, 0, HighE, B, G, D, A, E, 0, G, D, A, E, 0, 0})},
      {5, 10, Layout({0, 0, 0, G, D, A, E, HighC, 0, 0})},
  };
  Start();
  for (const auto& k : cases) {
    p.Song.LineTuning.fill(7);
    MakeEditedSong();
    NewSong(p, k.Item);
    EXPECT_EQ(p.Song.LineCount, k.Count) << int(k.Item);
    EXPECT_EQ(p.Song.LineTuning, k.Lines) << int(k.Item);
    // Every one of the 16 lines is filled, also those beyond the layout.
    for (int line = 1; line <= 16; ++line)
      EXPECT_EQ(Cells(line, 1, 3000), std::string(3000, k.Lines[line] ? '-' : ' '))
          << int(k.Item) << " line " << line;
    EXPECT_EQ(p.Ed.CursorCol, 1);
    EXPECT_EQ(p.Ed.CursorLine, 3);
    EXPECT_EQ(p.Ed.ViewLeft, 1);
    EXPECT_EQ(p.Song.SongLength, 10);
    EXPECT_EQ(p.Ed.SavedFlag, 1);
    EXPECT_EQ(p.Ed.UntitledFlag, 1);
    EXPECT_EQ(p.Ed.TechniqueMode, 0);
    EXPECT_EQ(p.Ed.TechniqueRepeat, 0);
    EXPECT_EQ(p.Ed.ClearStaffFlag, 1);
    EXPECT_EQ(p.Ed.RedrawFlag, 1);
    EXPECT_EQ(p.Win.MenuState, MenuStateExit);
    EXPECT_EQ(p.SongNameItem(), "Name: NONAME.FQS  H");
    EXPECT_EQ(p.LoadNameItem(), "Name: NONAME.FQS  H");
  }
}

TEST_F(NewSongs, NewGuitarFromTheMenuShowsTheFreshStaff) {
  RunEditor();
  MakeEditedSong();
  p.Ed.SavedFlag = 1;
  p.Prefs.LineWidth = 100;
  File("nb");  // New, Bass
  File("ng");  // New, Guitar
  EXPECT_EQ(Row(1, 63, 80), "File: NONAME.FQS  ");
  const std::string labels[] = {
      "   ", "   ", "   ", " e:", " B:", " G:", " D:", " A:", " E:", "   "};
  for (int line = 1; line <= 10; ++line) EXPECT_EQ(Row(line + 2, 1, 3), labels[line - 1]) << line;
  EXPECT_EQ(Row(6, 4, 79), std::string(76, '-'));
  EXPECT_EQ(Row(12, 1, 79), std::string(79, ' '));
  EXPECT_EQ(p.Ed.CursorLine, 3);
  EXPECT_EQ(p.Ed.CursorCol, 1);
  EXPECT_EQ(p.Prefs.LineWidth, 100);  // preferences stay
  EXPECT_EQ(p.Win.WindowDepth, 0);
  // End goes to column 10.
  Ext(Key::End);
  EXPECT_EQ(p.Ed.CursorCol, 10);
}

TEST_F(NewSongs, SaveAfterNewAsksForANameAgain) {
  RunEditor();
  File("asong\r");
  ASSERT_EQ(p.Ed.UntitledFlag, 0);
  File("ng");
  File("s");
  ASSERT_EQ(p.Win.WindowDepth, 2);  // the Save File box, over the File menu
  EXPECT_EQ(Row(7, 16, 27), "NONAME.FQS  ");
}

TEST_F(NewSongs, CustomWithTheStartUpSlotsIsGuitarAndBass) {
  RunEditor();
  File("nc\r");
  EXPECT_EQ(p.Song.LineCount, 16);
  EXPECT_EQ(p.Song.LineTuning, Layout({0, 0, 0, HighE, B, G, D, A, E, 0, G, D, A, E, 0, 0}));
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(p.Ed.UntitledFlag, 1);
}

TEST_F(NewSongs, SteppingASlotWrapsAndTrimsFromTheLastSlot) {
  Start();
  OpenList();
  using V = std::vector<std::string>;
  // '+' on slot 1: four blank lines make 17, so slot 5 gives way.
  CycleLayoutChoice(p, 1, +1);
  EXPECT_EQ(OpenSlots(), (V{"Blank Lines:  4=", "Guitar Lines: 6=", "Blank Line:   1=",
                            "Bass Lines:   4=", std::string(None)}));
  // '+' on None wraps to one blank line; '-' takes it back to None.
  CycleLayoutChoice(p, 5, +1);
  EXPECT_EQ(OpenSlots()[4], "Blank Line:   1=");
  CycleLayoutChoice(p, 5, -1);
  EXPECT_EQ(OpenSlots()[4], None);
  // The stepped slot itself may be the one that gives way.
  CycleLayoutChoice(p, 4, +1);  // Bass 4 to Bass 5: 16
  CycleLayoutChoice(p, 4, +1);  // Bass 6: 17, so slot 4 is None
  EXPECT_EQ(OpenSlots()[3], None);
  // Several slots give way, from the last one up.
  SetSlots(StartSlots);
  PopWindow(p);
  OpenList();
  CycleLayoutChoice(p, 1, -1);  // 2 blank lines: 15
  CycleLayoutChoice(p, 1, -1);  // 1: 14
  CycleLayoutChoice(p, 1, -1);  // None: 13
  CycleLayoutChoice(p, 1, -1);  // Guitar 7: 20, slots 5 and 4 go
  EXPECT_EQ(OpenSlots(), (V{"Guitar Lines: 7=", "Guitar Lines: 6=", "Blank Line:   1=",
                            std::string(None), std::string(None)}));
  // A text that is no choice counts as the first one.
  p.Win.Top().Items[3] = "Whatever";
  CycleLayoutChoice(p, 3, +1);
  EXPECT_EQ(OpenSlots()[2], "Blank Lines:  2=");
}

TEST_F(NewSongs, TheListComposesTheLayoutFromItsSlots) {
  RunEditor();
  SetSlots(
      {"", "Guitar Lines: 7=", "Blank Line:   1=", "Bass Lines:   6=", None, "Blank Lines:  2="});
  File("nc\r");
  EXPECT_EQ(p.Song.LineCount, 16);
  EXPECT_EQ(p.Song.LineTuning, Layout({A, E, B, G, D, A, E, 0, B, G, D, A, E, HighC, 0, 0}));

  // '+' and '-' in the running list, then Enter.
  SetSlots({"", "Blank Line:   1=", "Bass Lines:   5=", None, None, None});
  con.PushExtended(Key::AltF);
  con.Type("nc+");
  con.PushExtended(Key::Down);
  con.Type("-\r");
  Continue();
  EXPECT_EQ(p.Song.LineCount, 6);
  EXPECT_EQ(p.Song.LineTuning, Layout({0, 0, G, D, A, E}));
  EXPECT_EQ(p.Win.MenuDefs[12].Items[1], "Blank Lines:  2=");
  EXPECT_EQ(p.Win.MenuDefs[12].Items[2], "Bass Lines:   4=");
}

TEST_F(NewSongs, EscInTheListKeepsTheSongAndTheSlotChoices) {
  RunEditor();
  MakeEditedSong();
  p.Ed.SavedFlag = 1;
  const auto grid = Cells(5, 1, 3000);
  const auto tuning = p.Song.LineTuning;
  File("nc+\x1b");
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(p.Song.LineCount, 10);
  EXPECT_EQ(p.Song.LineTuning, tuning);
  EXPECT_EQ(Cells(5, 1, 3000), grid);
  EXPECT_EQ(p.Song.SongLength, 40);
  EXPECT_EQ(p.Ed.CursorCol, 30);
  EXPECT_EQ(p.Ed.UntitledFlag, 0);
  EXPECT_EQ(p.SongNameItem(), "Name: OLD.FQS     H");
  EXPECT_EQ(p.Ed.TechniqueMode, 0);
  EXPECT_EQ(p.Win.MenuDefs[12].Items[1], "Blank Lines:  4=");
  EXPECT_EQ(p.Win.MenuDefs[12].Items[5], None);
}

TEST_F(NewSongs, EnterOnFiveNonesDoesNothing) {
  RunEditor();
  SetSlots({"", None, None, None, None, None});
  File("nc\r\x1b");  // Esc after Enter still finds the list open and the old song
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(p.Song.LineCount, 10);
  EXPECT_EQ(p.Song.LineTuning[4], HighE);
  File("nc\r");
  ASSERT_EQ(p.Win.WindowDepth, 3);  // File menu, New menu, the list
  EXPECT_EQ(p.Win.Top().Kind, KindList);
  EXPECT_EQ(p.Win.MenuState, MenuStateStay);
}

TEST_F(NewSongs, AShortCustomLayoutPutsTheCursorOnItsLastLine) {
  RunEditor();
  SetSlots({"", None, "Blank Lines:  2=", None, None, None});
  File("nc\r");
  EXPECT_EQ(p.Song.LineCount, 2);
  EXPECT_EQ(p.Ed.CursorLine, 2);
  // Such a song saves and loads like any other.
  File("ashort\r");
  EXPECT_EQ(dir.Read("SHORT.FQS").size(), 7u + 2 + 2 * 10);
}

}  // namespace
}  // namespace fq::test
