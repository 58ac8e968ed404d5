// The puzzles' time-keyed curves over floats and over positions.
#include "game/minigames/Spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using game::TSplineFunc;
using vx::misc::FloatVector;

// A plain aggregate, so the tables below can write a key as {time, value, tension} in the same
// order that AddKey takes its arguments.
struct FloatKey {
    float time, value, tension;
};

// Adds the keys in the order given and does not sort them first, so the tests about unsorted and
// equal times really exercise AddKey's own placement.
TSplineFunc<float> FloatCurve(const std::vector<FloatKey>& keys)
{
    TSplineFunc<float> curve;
    for (const FloatKey& k : keys) curve.AddKey(k.time, k.value, k.tension);
    return curve;
}

TEST(SplineFunc, FloatCurvesFollowTheHermiteFormPerSegmentStep)
{
    struct Case {
        const char* why;
        std::vector<FloatKey> keys;
        float t;
        float expected;
    };
    // With s the position within the segment, a quarter gives 3/16 - 2/64 = 0.15625, times 10 is
    // 1.5625, and s = -1 gives 3 + 2 = 5, so 50. The inner tangents 10, 15 and 20 give 30/8, 25/8
    // and 20/8. In the long segment s is -1/2, so -250 is multiplied by 0.75 + 0.25. For the equal
    // values, tangents of 5 and 0 would bend the curve to 5.625 at the middle, so the expected 5
    // needs the constant case.
    const Case cases[] = {
        {"no keys: zero", {}, 3.0f, 0.0f},
        {"one key, before it", {{0, 7, 0}}, -5.0f, 7.0f},
        {"one key, at it", {{0, 7, 0}}, 0.0f, 7.0f},
        {"one key, after it", {{0, 7, 0}}, 9.0f, 7.0f},
        // Zero end tangents: 3 s^2 - 2 s^3, times 10.
        {"before key 0 the first cubic goes on (s = -1)", {{0, 0, 0}, {1, 10, 0}}, -1.0f, 50.0f},
        {"a quarter", {{0, 0, 0}, {1, 10, 0}}, 0.25f, 1.5625f},
        {"the middle", {{0, 0, 0}, {1, 10, 0}}, 0.5f, 5.0f},
        {"at the last key", {{0, 0, 0}, {1, 10, 0}}, 1.0f, 10.0f},
        {"after the last key it holds", {{0, 0, 0}, {1, 10, 0}}, 3.0f, 10.0f},
        // The inner key's tangent is 10 + 10 tension, not divided by the
        // segment's length: (40 - tangent) / 8 at s = 0.5.
        {"tension 0 takes the incoming difference", {{0, 0, 0}, {1, 10, 0}, {2, 30, 0}}, 0.5f, 3.75f},
        {"tension 0.5 the average", {{0, 0, 0}, {1, 10, 0.5f}, {2, 30, 0}}, 0.5f, 3.125f},
        {"tension 1 the outgoing difference", {{0, 0, 0}, {1, 10, 1}, {2, 30, 0}}, 0.5f, 2.5f},
        // The padlock raises its shackle by extrapolating before key 0 (s = -0.5).
        {"a long segment extrapolated backwards", {{0, 0, 0}, {2, -250, 0}}, -1.0f, -250.0f},
        {"equal values stay constant whatever the neighbours",
         {{0, 0, 0}, {1, 5, 0}, {2, 5, 0}, {3, 40, 0}},
         1.5f,
         5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FLOAT_EQ(FloatCurve(c.keys).Evaluate(c.t), c.expected);
    }
}

TEST(SplineFunc, TwoKeysAtOneTimeGiveTheLaterValueAndNoNaN)
{
    // Without a length the segment has nothing to divide by.
    TSplineFunc<float> curve = FloatCurve({{0, 1, 0}, {1, 2, 0}, {1, 8, 0}, {2, 3, 0}});
    // This curve is nothing but the zero-length segment, so the query at time 0 would extrapolate
    // through it; the later value 8 is expected there as well.
    TSplineFunc<float> pair = FloatCurve({{1, 2, 0}, {1, 8, 0}});
    EXPECT_FLOAT_EQ(pair.Evaluate(1.0f), 8.0f);
    EXPECT_FLOAT_EQ(pair.Evaluate(0.0f), 8.0f);
    // The times run up to, onto and past the doubled key at 1, so the segments on both sides of it
    // are checked along with the empty one.
    for (float t : {0.0f, 0.5f, 1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(std::isnan(curve.Evaluate(t)));
    }
    // The vector curve has to handle the same zero length, and the linear evaluation needs it too
    // because it also divides by the segment's time.
    TSplineFunc<FloatVector> vectors;
    vectors.AddKey(1.0f, {1, 1});
    vectors.AddKey(1.0f, {4, 6});
    EXPECT_EQ(vectors.Evaluate(1.0f), FloatVector(4, 6));
    EXPECT_EQ(vectors.EvaluateLinear(1.0f), FloatVector(4, 6));
}

TEST(SplineFunc, VectorKeysCloserThanTheToleranceMakeAConstantSegment)
{
    // Both curves would bend between their keys through the outer neighbours.
    TSplineFunc<FloatVector> vectors;
    // The middle keys differ by only 0.0009 on each axis, and the segment between them takes the
    // later key's value.
    vectors.AddKey(0.0f, {0, 0});
    vectors.AddKey(1.0f, {100.0f, 100.0f});
    vectors.AddKey(2.0f, {100.0009f, 100.0009f});
    vectors.AddKey(3.0f, {500, 500}, 0);
    EXPECT_EQ(vectors.Evaluate(1.5f), FloatVector(100.0009f, 100.0009f));

    // A float curve has no such tolerance. The inner tangents are about 50 and 200, so the middle
    // moves by (50 - 200) / 8, to about 81.25, far more than the 0.01 asked for.
    TSplineFunc<float> floats = FloatCurve({{0, 0, 0}, {1, 100.0f, 0.5f}, {2, 100.0009f, 0.5f}, {3, 500, 0}});
    EXPECT_GT(std::fabs(floats.Evaluate(1.5f) - 100.0009f), 0.01f);
}

TEST(SplineFunc, LinearEvaluationOfVectors)
{
    TSplineFunc<FloatVector> curve;
    // A curve without keys evaluates to the zero vector, and Clear must bring that state back at
    // the end of the test.
    EXPECT_EQ(curve.EvaluateLinear(0.5f), FloatVector(0, 0));
    curve.AddKey(0.0f, {0, 0});
    curve.AddKey(1.0f, {10, 20});
    EXPECT_EQ(curve.EvaluateLinear(0.25f), FloatVector(2.5f, 5.0f));
    // The two ends differ: before the first key the line goes on, so time -1 gives -1 times (10,
    // 20), while after the last key the value holds.
    EXPECT_EQ(curve.EvaluateLinear(-1.0f), FloatVector(-10.0f, -20.0f));
    EXPECT_EQ(curve.EvaluateLinear(4.0f), FloatVector(10, 20));
    curve.Clear();
    EXPECT_EQ(curve.GetKeyCount(), 0u);
    EXPECT_EQ(curve.Evaluate(0.25f), FloatVector(0, 0));
}

TEST(SplineFunc, KeysInAnyOrderGiveOneCurveAndEqualTimesKeepTheirOrder)
{
    // The inner keys have different tensions, so a tension that did not travel with its key while
    // sorting would change the curve.
    const std::vector<FloatKey> sorted = {{0, 0, 0}, {1, 10, 0.3f}, {2, 30, 0.7f}, {4, -5, 0}};
    const std::vector<std::vector<FloatKey>> shuffled = {
        {{4, -5, 0}, {2, 30, 0.7f}, {1, 10, 0.3f}, {0, 0, 0}},
        {{1, 10, 0.3f}, {4, -5, 0}, {0, 0, 0}, {2, 30, 0.7f}},
    };
    const TSplineFunc<float> reference = FloatCurve(sorted);
    for (const auto& keys : shuffled) {
        const TSplineFunc<float> curve = FloatCurve(keys);
        // The range also covers extrapolation before key 0 and the hold after key 4. Steps of 0.25
        // are exact in binary, so the loop does reach 5.
        for (float t = -1.0f; t <= 5.0f; t += 0.25f) {
            SCOPED_TRACE(t);
            EXPECT_FLOAT_EQ(curve.Evaluate(t), reference.Evaluate(t));
        }
    }
    // The key at time 0 arrives between the equal ones, so index 0 is taken by it and the three
    // keys at time 1 must follow as 5, 6, 7, in the order they were added.
    const TSplineFunc<float> same = FloatCurve({{1, 5, 0}, {0, 0, 0}, {1, 6, 0}, {1, 7, 0}});
    ASSERT_EQ(same.GetKeyCount(), 4u);
    EXPECT_FLOAT_EQ(same.GetKey(1).Value, 5.0f);
    EXPECT_FLOAT_EQ(same.GetKey(2).Value, 6.0f);
    EXPECT_FLOAT_EQ(same.GetKey(3).Value, 7.0f);
}

TEST(SplineFunc, SetKeyOverwritesAndKeepsTheKeysSorted)
{
    struct Case {
        const char* why;
        std::size_t index;
        float time;
        std::vector<float> times;  // afterwards
        std::vector<float> values; // afterwards
    };
    // Keys (0, 0), (1, 10), (2, 20), (3, 30); the changed key gets value 99.
    const Case cases[] = {
        {"a time in place keeps the position", 1, 1.5f, {0, 1.5f, 2, 3}, {0, 99, 20, 30}},
        {"a later time moves it back", 0, 2.5f, {1, 2, 2.5f, 3}, {10, 20, 99, 30}},
        {"an earlier time moves it forward", 3, -1.0f, {-1, 0, 1, 2}, {99, 0, 10, 20}},
        {"a shared time goes after the key that has it", 0, 2.0f, {1, 2, 2, 3}, {10, 20, 99, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TSplineFunc<float> curve = FloatCurve({{0, 0, 0}, {1, 10, 0}, {2, 20, 0}, {3, 30, 0}});
        // The index names the key before the change. In the last case key 0 moves to time 2 and
        // lands at index 2, behind the key with value 20 that was already there.
        ASSERT_TRUE(curve.SetKey(c.index, c.time, 99.0f));
        ASSERT_EQ(curve.GetKeyCount(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(curve.GetKey(i).Time, c.times[i]) << i;
            EXPECT_FLOAT_EQ(curve.GetKey(i).Value, c.values[i]) << i;
        }
    }
    TSplineFunc<FloatVector> vectors;
    // An index without a key is refused with false; SetKey does not add one.
    EXPECT_FALSE(vectors.SetKey(0, 1.0f, {1, 1}));
    vectors.AddKey(0.0f, {0, 0}, 0.5f);
    ASSERT_TRUE(vectors.SetKey(0, 1.0f, {3, 4}));
    EXPECT_EQ(vectors.GetKey(0).Value, FloatVector(3, 4));
    // SetKey was called without a tension, so the 0.5 given to AddKey must survive the overwrite.
    EXPECT_FLOAT_EQ(vectors.GetKey(0).Tension, 0.5f);
}

} // namespace
