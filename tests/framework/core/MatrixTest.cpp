/*
 * Checks Matrix3x3 and AffineTransform by mapping sample points and comparing the results with
 * hand-worked coordinates, within 1e-4. On a Matrix3x3, each new operation applies after what the
 * matrix already holds. AffineTransform records translation, rotation and scale as separate
 * parameters. When a sequence of calls cannot be held that way, it sets mComplex and works on a
 * full matrix. The tests read those parameter fields directly, to pin down which form each
 * sequence of calls ends in.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/core/Matrix.h"

using namespace Vorn;

namespace
{
// Runs a point through whatever matrix the transform currently yields. This lets every check cover
// the parameter form and the full-matrix form the same way.
Vector2 Map(AffineTransform& theTransform, float x, float y)
{
    Vector2 anOut;
    theTransform.GetMatrix().TransformPoint(anOut, Vector2(x, y));
    return anOut;
}

void ExpectPoint(const Vector2& p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-4f);
    EXPECT_NEAR(p.y, y, 1e-4f);
}

// Compares exactly, not within a tolerance. It is used where the matrix must come out as exact
// ones and zeros, such as two mirrors cancelling.
bool IsIdentity(const Matrix3x3& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}
}

TEST(Matrix3x3, OperationsApplyAfterWhatIsAlreadyThere)
{
    Matrix3x3 m;
    m.LoadIdentity();
    m.Translate(10, 0);
    m.Rotate(float(M_PI / 2)); // rotate after translating
    Vector2 p;
    // The origin first moves to (10,0). A quarter turn then takes (10,0) to (0,-10), because
    // m[0][1] holds sin and m[1][0] holds -sin.
    m.TransformPoint(p, Vector2(0, 0));
    ExpectPoint(p, 0, -10); // counter-clockwise on a y-down screen

    m.LoadIdentity();
    m.Scale(2, 3);
    // Scale comes first and translate after: (1,1) scales to (2,3), then moves by (5,7) to (7,10).
    // The translation itself is not scaled.
    m.Translate(5, 7);
    m.TransformPoint(p, Vector2(1, 1));
    ExpectPoint(p, 7, 10);

    // Multiply gives b * a, and may write into one of its inputs.
    Matrix3x3 a, b;
    a.LoadIdentity();
    a.Translate(1, 2);
    b.LoadIdentity();
    b.Scale(10, 10);
    // a becomes b*a, meaning translate by (1,2) and then scale by 10. The origin therefore lands
    // at (10,20), and the output aliases the first input.
    Matrix3x3::Multiply(a, b, a);
    a.TransformPoint(p, Vector2(0, 0));
    ExpectPoint(p, 10, 20);

    Vector3 v;
    a.TransformVector3(v, Vector3(1, 1, 0)); // a direction ignores translation
    EXPECT_FLOAT_EQ(v.x, 10);
    EXPECT_FLOAT_EQ(v.y, 10);
    EXPECT_FLOAT_EQ(v.z, 0);

    // In place transform of a point.
    p = Vector2(1, 1);
    // Source and destination are the same object: (1,1) moves to (2,3) and scales to (20,30).
    a.TransformPoint(p, p);
    ExpectPoint(p, 20, 30);
}

TEST(Matrix3x3, RotationValuesAreSineAndCosineRoundedToFloat)
{
    float anAngle = 0.7f;
    Matrix3x3 m;
    m.LoadIdentity();
    m.Rotate(anAngle);
    // Equality is exact, so Rotate must store the double-precision cosine and sine each rounded
    // once to float, with m[1][0] the negated sine.
    EXPECT_EQ(m.m[0][0], float(std::cos(double(anAngle))));
    EXPECT_EQ(m.m[0][1], float(std::sin(double(anAngle))));
    EXPECT_EQ(m.m[1][0], -float(std::sin(double(anAngle))));
    EXPECT_EQ(m.m[2][2], 1.0f);
}

TEST(AffineTransform, NewTransformIsIdentityInParameterForm)
{
    AffineTransform t;
    EXPECT_TRUE(IsIdentity(t.GetMatrix()));
    // A fresh transform is in parameter form with no rebuild pending.
    EXPECT_FALSE(t.mComplex);
    EXPECT_FALSE(t.mDirty);
}

TEST(AffineTransform, RotationAndTranslationOrder)
{
    AffineTransform a;
    a.RotateDeg(90);
    ExpectPoint(Map(a, 1, 0), 0, -1);

    AffineTransform b;
    b.Translate(10, 0);
    // A rotation after a translation keeps that translation as the before-rotation offset. The
    // origin moves to (10,0) and is then turned to (0,-10).
    b.RotateDeg(90);
    EXPECT_FALSE(b.mComplex);
    EXPECT_FLOAT_EQ(b.mTranslateBeforeX, 10);
    ExpectPoint(Map(b, 0, 0), 0, -10);

    AffineTransform c;
    c.RotateDeg(90);
    // A translation after a rotation is recorded separately and is not turned, so the origin ends
    // at (10,0).
    c.Translate(10, 0);
    EXPECT_FLOAT_EQ(c.mTranslateAfterX, 10);
    ExpectPoint(Map(c, 0, 0), 10, 0);

    // Degrees go through the float value of pi.
    AffineTransform d;
    d.RotateDeg(45);
    EXPECT_EQ(d.mRotation, float(45.0 * 3.1415927410125732 / 180.0));
}

TEST(AffineTransform, ScaleStaysParametersOnlyInItsSimpleForms)
{
    AffineTransform a;
    // Scale then translate stays in parameter form: (1,1) scales to (2,3) and moves by 5 to (7,3).
    a.Scale(2, 3);
    a.Translate(5, 0);
    EXPECT_FALSE(a.mComplex);
    EXPECT_TRUE(a.mHasScale);
    ExpectPoint(Map(a, 1, 1), 7, 3);

    AffineTransform b;
    b.Translate(5, 0);
    // A scale that follows a translation switches to the full matrix. The origin, moved to (5,0),
    // is scaled to (10,0).
    b.Scale(2, 2);
    EXPECT_TRUE(b.mComplex);
    ExpectPoint(Map(b, 0, 0), 10, 0);

    // A mirror stays a parameter; mirroring it back does not.
    AffineTransform c;
    c.Scale(-1, 1);
    EXPECT_FALSE(c.mComplex);
    EXPECT_FLOAT_EQ(c.mScaleX, -1);
    EXPECT_FLOAT_EQ(c.mScaleY, 1);
    c.Scale(-1, 1);
    EXPECT_TRUE(c.mComplex);
    // The two mirrors multiply to an exact identity, yet the transform stays in full-matrix form.
    EXPECT_TRUE(IsIdentity(c.GetMatrix()));

    AffineTransform d;
    // A mirror combined with a magnitude other than 1, or a mirror of y alone, goes straight to
    // the full matrix.
    d.Scale(-2, 1);
    EXPECT_TRUE(d.mComplex);
    ExpectPoint(Map(d, 1, 1), -2, 1);

    AffineTransform e;
    e.Scale(1, -1);
    EXPECT_TRUE(e.mComplex);
    ExpectPoint(Map(e, 1, 1), 1, -1);
}

TEST(AffineTransform, RotationAndScaleTogetherSwitchToFullMatrix)
{
    AffineTransform a;
    a.Scale(2, 2);
    // Scale 2 then a quarter turn: (1,0) goes to (2,0), then to (0,-2).
    a.RotateRad(float(M_PI / 2));
    EXPECT_TRUE(a.mComplex);
    ExpectPoint(Map(a, 1, 0), 0, -2);
    // Further operations change the matrix directly.
    a.Translate(1, 1);
    // Translate edits the matrix directly, so no rebuild is left pending, and (1,0) now lands at
    // (0,-2)+(1,1) = (1,-1).
    EXPECT_FALSE(a.mDirty);
    ExpectPoint(Map(a, 1, 0), 1, -1);

    AffineTransform b;
    b.RotateRad(float(M_PI / 2));
    // Here the scale applies after the rotation: (1,0) turns to (0,-1), then scales to (0,-3).
    b.Scale(3, 3);
    EXPECT_TRUE(b.mComplex);
    ExpectPoint(Map(b, 1, 0), 0, -3);
}

TEST(AffineTransform, ParameterFormKeepsRecordedValuesRatherThanTheProduct)
{
    // A later rotation adds to the angle; the translation recorded before it
    // is not turned with it.
    AffineTransform a;
    a.RotateDeg(90);
    a.Translate(10, 0);
    a.RotateDeg(90);
    EXPECT_FALSE(a.mComplex);
    EXPECT_FLOAT_EQ(a.mTranslateAfterX, 10);
    // The angle totals 180° and the translation stays 10, so (1,0) turns to (-1,0) and then moves
    // to (9,0).
    ExpectPoint(Map(a, 1, 0), 9, 0);

    // A later scale multiplies the scale; the translation is not scaled.
    AffineTransform b;
    b.Scale(2, 2);
    b.Translate(5, 0);
    b.Scale(3, 3);
    EXPECT_FALSE(b.mComplex);
    EXPECT_FLOAT_EQ(b.mScaleX, 6);
    // The scale totals 6 and the translation stays 5, so (1,0) goes to (6,0) and then to (11,0).
    ExpectPoint(Map(b, 1, 0), 11, 0);
}
