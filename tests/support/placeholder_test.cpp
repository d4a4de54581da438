/*
 * Checks that text running past column 80 continues on the next row.
 */
#include <gtest/gtest.h>

#include "console/screen.h"

TEST(Screen, WritesWrapAtTheRowEnd) {
  fq::Screen s;
  s.GotoXY(79, 1);
  s.Write("abc");
  EXPECT_EQ(s.GetCell(80, 1).Ch, 'b');
  EXPECT_EQ(s.GetCell(1, 2).Ch, 'c');
}
