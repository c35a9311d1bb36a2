// The memo pad's drawing canvas, drawn on through the real scene.
#include <gtest/gtest.h>

#include "PaintControler.h"
#include "TestGame.h"

namespace {

// A game with the pad unlocked and open.
struct Pad {
  TestGame g;
  Pad() {
    g.ContinueWith({"doesHaveConSta", "doesHaveDraw"});
    g.Play("tap MemoButton\ntap MemoDraw\nexpect shown DrawP\nwait 0.02\n");
  }
  const PaintController& Controller() {
    return *static_cast<PaintController*>(g.rt().InstancesOf("PaintController").front());
  }
  eng::Color At(int x, int y) {
    const eng::PixelTexture& t = Controller().Canvas();
    if (x < 0 || y < 0 || x >= t.width || y >= t.height) {
      ADD_FAILURE() << "(" << x << ", " << y << ") lies off the " << t.width << " x " << t.height << " canvas";
      return {};
    }
    const unsigned char* p = &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  int Painted() {
    const eng::PixelTexture& t = Controller().Canvas();
    int n = 0;
    for (size_t i = 0; i < t.rgba.size(); i += 4) n += t.rgba[i] != 255 || t.rgba[i + 1] != 255 || t.rgba[i + 2] != 255;
    return n;
  }
};

const eng::Color kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

}  // namespace

TEST(Canvas, StartsWhiteTheSizeOfItsImageWithTheBlackPen) {
  Pad pad;
  EXPECT_EQ(pad.Controller().Canvas().width, 1080);
  EXPECT_EQ(pad.Controller().Canvas().height, 1340);
  EXPECT_EQ(pad.Painted(), 0);
  EXPECT_EQ(pad.g.Int("PaintController.C"), 1);
  EXPECT_TRUE(pad.g.Shown("BlackP"));
  EXPECT_FALSE(pad.g.Shown("RedP"));
}

// Two taps in one frame: the one that opens the pad and one on the canvas before the pad has
// had a frame. The second draws (it used to reach a canvas not yet made).
TEST(Canvas, ATapInTheFrameThePadOpensDraws) {
  TestGame g;
  g.ContinueWith({"doesHaveConSta", "doesHaveDraw"});
  g.Play("tap MemoButton\ntap MemoDraw\ntap-at 300 300\nwait 0.02\n");
  auto* pad = static_cast<PaintController*>(g.rt().InstancesOf("PaintController").front());
  const eng::PixelTexture& t = pad->Canvas();
  const unsigned char* p = &t.rgba[(300u * t.width + 300) * 4];
  EXPECT_EQ(eng::Color(p[0], p[1], p[2], p[3]), kBlack);
}

// The canvas fills the pad below the pens: a finger drawn across the middle of the pad leaves an
// unbroken line there, through the frame picture, which takes no taps.
TEST(Canvas, AStrokeAcrossTheMiddleOfThePadDrawsAnUnbrokenLine) {
  Pad pad;
  pad.g.Play("drag 240 700 840 700 12\n");
  for (int x = 240; x <= 840; ++x) ASSERT_EQ(pad.At(x, 700), kBlack) << "x " << x;
  EXPECT_EQ(pad.At(540, 706), kWhite);
  pad.g.Play("drag 5 1300 305 1300 6\n");
  EXPECT_EQ(pad.At(150, 1300), kBlack) << "a stroke that starts on the frame still draws";
}

TEST(Canvas, ATapStampsATenPixelSquare) {
  Pad pad;
  pad.g.Play("tap-at 50.5 60.5\n");
  // x from trunc(45.5) = 45 to trunc(54.5) = 54, y from 55 to 64.
  EXPECT_EQ(pad.At(45, 55), kBlack);
  EXPECT_EQ(pad.At(54, 64), kBlack);
  EXPECT_EQ(pad.At(44, 55), kWhite);
  EXPECT_EQ(pad.At(55, 64), kWhite);
  EXPECT_EQ(pad.At(45, 65), kWhite);
  EXPECT_EQ(pad.Painted(), 100);
}

TEST(Canvas, StampsAtTheEdgeAreClipped) {
  Pad pad;
  pad.g.Play("tap-at 2 2\n");
  EXPECT_EQ(pad.At(0, 0), kBlack);
  EXPECT_EQ(pad.Painted(), 7 * 7) << "x and y from -3 to 6: only 0 to 6 are on the canvas";
}

TEST(Canvas, ADragStampsBackTowardThePreviousPointOfItsGesture) {
  Pad pad;
  // One gesture: the press only records its point; (100,100) -> (103,104) is 5 long.
  pad.g.rt().PointerDown(100, 100);
  pad.g.rt().PointerMove(100, 100);
  EXPECT_EQ(pad.Painted(), 0) << "a move that has not left the press draws nothing";
  pad.g.rt().PointerMove(100.5f, 100.2f);
  EXPECT_EQ(pad.Painted(), 0) << "less than a pixel from the last point draws nothing";
  pad.g.rt().PointerMove(103.5f, 104.2f);
  pad.g.rt().PointerUp(103.5f, 104.2f);
  // Stamps at (103.5,104.2) and 1..4 pixels back toward (100.5,100.2): the last at (101.1,101.0).
  // The stamp at (103.5, 104.2) covers x 98..107, y 99..108; the one at (101.1, 101.0) x and y
  // 96..105.
  EXPECT_EQ(pad.At(107, 108), kBlack);
  EXPECT_EQ(pad.At(96, 96), kBlack);
  EXPECT_EQ(pad.At(108, 108), kWhite);
  EXPECT_EQ(pad.At(95, 95), kWhite) << "(100.5, 100.2) itself is not stamped again";
}

TEST(Canvas, PensResetAndTheYellowOfThePad) {
  Pad pad;
  pad.g.Play("tap DrawPenYellow\nexpect shown YellowP\nexpect hidden BlackP\ntap-at 300 300\n");
  EXPECT_EQ(pad.At(300, 300), (eng::Color{255, 235, 4, 255}));
  EXPECT_EQ(pad.g.audio().Count("se"), 1);
  pad.g.Play("tap DrawPenWhite\ntap-at 300 300\n");
  EXPECT_EQ(pad.At(300, 300), kWhite) << "the white pen erases";
  pad.g.Play("tap DrawPenRed\ntap-at 500 300\ntap DrawReset\n");
  EXPECT_EQ(pad.Painted(), 0);
  EXPECT_EQ(pad.g.Int("PaintController.C"), 2) << "reset keeps the pen";
  EXPECT_TRUE(pad.g.Shown("RedP"));
}

// A gesture given event by event, as a recording of the window gives it: a bent stroke draws
// both of its legs and not the straight line between its ends.
TEST(Canvas, AGestureOfSinglePointerEventsDrawsEveryLegOfItsPath) {
  Pad pad;
  pad.g.Play("down 200 400\nmove 200 400\nwait 0.1\nmove 600 400\nwait 0.1\nmove 600 800\nup 600 800\n");
  EXPECT_EQ(pad.At(400, 400), kBlack);
  EXPECT_EQ(pad.At(600, 600), kBlack);
  EXPECT_EQ(pad.At(400, 600), kWhite) << "the ends are not joined";
}

// A stroke starts where the finger went down, however far the first move lands from it: a
// square drawn from its corner, its first move 60 units on (about 22 CSS pixels of a phone's
// page), is closed, with no gap at the corner it started from.
TEST(Canvas, AStrokeStartsWhereTheFingerWentDown) {
  Pad pad;
  pad.g.Play(
      "down 300 300\nwait 0.016\nmove 360 300\nwait 0.016\nmove 600 300\nwait 0.016\nmove 600 600\n"
      "wait 0.016\nmove 300 600\nwait 0.016\nmove 300 300\nup 300 300\n");
  for (int x = 300; x <= 600; ++x) ASSERT_EQ(pad.At(x, 300), kBlack) << "x " << x << " of the first edge";
  for (int y = 300; y <= 600; ++y) ASSERT_EQ(pad.At(300, y), kBlack) << "y " << y << " of the last edge";
  EXPECT_EQ(pad.At(450, 450), kWhite);
}

// Each gesture's press starts a stroke of its own: it is drawn, and not joined to the last
// point of the gesture before.
TEST(Canvas, TwoStrokesStayApart) {
  Pad pad;
  pad.g.Play(
      "down 200 1000\nwait 0.016\nmove 400 1000\nup 400 1000\nwait 0.2\n"
      "down 400 1200\nwait 0.016\nmove 200 1200\nup 200 1200\n");
  EXPECT_EQ(pad.At(200, 1000), kBlack);
  EXPECT_EQ(pad.At(400, 1200), kBlack) << "the second press";
  EXPECT_EQ(pad.At(300, 1200), kBlack);
  EXPECT_EQ(pad.At(400, 1100), kWhite) << "the first stroke's end is not joined to the second's press";
}
