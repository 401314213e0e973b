/*
 * Checks the rotation, matrix and angle helpers and the seeded random source on fixed inputs;
 * float results are compared within small tolerances, since sines and cosines round.
 */
#include <gtest/gtest.h>

#include "platform/misc/math.h"
#include "platform/misc/random.h"

using namespace pf;

TEST(Math, EulerRoundTripAndAxes) {
  struct Row {
    Vec3 euler;
  };
  for (Row r : {Row{{0, 90, 0}}, Row{{30, 45, 10}}, Row{{0, 270, 0}}, Row{{350, 10, 5}}}) {
    Quat q = Quat::euler(r.euler);
    Vec3 back = q.toEuler();
    Quat q2 = Quat::euler(back);
    // Compares directions rather than angles, because different Euler triples can name one
    // rotation: 350 and -10 degrees of pitch are the same.
    Vec3 f1 = q.forward(), f2 = q2.forward();
    EXPECT_NEAR(distance(f1, f2), 0, 1e-4) << r.euler.x << "," << r.euler.y;
  }
  // Yaw 90 turns forward (+Z) to the right (+X).
  Vec3 f = Quat::euler(0, 90, 0).forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  EXPECT_NEAR(f.z, 0, 1e-5);
}

TEST(Math, LookRotationFacesTarget) {
  Vec3 dir{3, -1, 2};
  Quat q = Quat::lookRotation(dir);
  EXPECT_NEAR(distance(q.forward(), dir.normalized()), 0, 1e-5);
  // Facing the target leaves roll free; this rules out an upside-down result.
  EXPECT_GT(q.up().y, 0);
}

TEST(Math, InverseUndoesTrs) {
  Mat4 m = Mat4::trs({1, 2, 3}, Quat::euler(10, 20, 30), {2, 2, 2});
  Vec3 p{4, 5, 6};
  Vec3 back = m.inverse().transformPoint(m.transformPoint(p));
  EXPECT_NEAR(distance(back, p), 0, 1e-4);
}

TEST(Math, DeltaAngleAndRounding) {
  // The short way round: 10 - 350 = -340, plus a full turn gives 20.
  EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
  // Ties go to the even neighbour, so 2.5 falls while 3.5 rises.
  EXPECT_EQ(roundHalfEven(2.5), 2);
  EXPECT_EQ(roundHalfEven(3.5), 4);
}

TEST(Random, HalfOpenRangeIsSeedable) {
  Random::seed(7);
  int a[20];
  bool seen1 = false, seen2 = false;
  for (int& v : a) {
    v = Random::range(1, 3);
    ASSERT_TRUE(v == 1 || v == 2);
    seen1 |= v == 1;
    seen2 |= v == 2;
  }
  EXPECT_TRUE(seen1 && seen2);
  // The same seed must replay the same 20 draws in order.
  Random::seed(7);
  for (int v : a) EXPECT_EQ(Random::range(1, 3), v);
  // Equal bounds leave the half-open range empty, and the lower bound comes back.
  EXPECT_EQ(Random::range(5, 5), 5);
}
