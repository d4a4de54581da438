#include "support/fixture.h"

namespace fq::test {
namespace {

using EditorScreen = ProgramTest;

TEST_F(EditorScreen, NewSongShowsTheWholeEditor) {
  RunEditor();
  for (int r = 1; r <= 25; ++r) printf("%2d|%s|\n", r, Row(r).c_str());
}

}  // namespace
}  // namespace fq::test
