/*
 * Implements 3 x 3 matrix arithmetic on (x, y, 1) points and the AffineTransform that keeps
 * translate, rotate and scale steps as parameters until a combination forces full-matrix form.
 * Matrix3x3's Translate, Rotate and Scale each build an elementary matrix and multiply it on the
 * left through Multiply. Multiply writes through a temporary, so its output may alias an input.
 * AffineTransform sets mDirty while its parameters change, and UpdateMatrix, called from GetMatrix
 * and MakeComplex, rebuilds mMatrix from them only then.
 */
#include "framework/core/Matrix.h"

#include <cmath>

namespace Vorn
{

Vector2 Vector2::Normalized() const
{
    float aLength = std::sqrt(x * x + y * y);
    // Only an exactly zero length is returned unchanged; any other length is divided through.
    if (aLength == 0)
        return *this;
    return Vector2(x / aLength, y / aLength);
}

Matrix3x3& Matrix3x3::LoadIdentity()
{
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            m[r][c] = (r == c) ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix3x3& Matrix3x3::Assign(const Matrix3x3& theOther)
{
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            m[r][c] = theOther.m[r][c];
    }
    return *this;
}

Matrix3x3& Matrix3x3::Multiply(const Matrix3x3& a, const Matrix3x3& b, Matrix3x3& out)
{
    // Summing into a temporary matters because Translate, Rotate and Scale pass *this as both a
    // and out; writing out directly would overwrite entries of a that later products still need.
    Matrix3x3 aResult;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            float aSum = b.m[r][0] * a.m[0][c];
            aSum = aSum + b.m[r][1] * a.m[1][c];
            aSum = aSum + b.m[r][2] * a.m[2][c];
            aResult.m[r][c] = aSum;
        }
    }
    return out.Assign(aResult);
}

void Matrix3x3::Translate(float theX, float theY)
{
    Matrix3x3 aTranslate;
    aTranslate.LoadIdentity();
    aTranslate.m[0][2] = theX;
    aTranslate.m[1][2] = theY;
    // The identity with the offset in the third column, multiplied on the left, adds (theX, theY)
    // after the existing mapping.
    Multiply(*this, aTranslate, *this);
}

void Matrix3x3::Rotate(float theAngle)
{
    float aCos = float(std::cos(double(theAngle)));
    float aSin = float(std::sin(double(theAngle)));
    Matrix3x3 aRotate;
    aRotate.LoadIdentity();
    aRotate.m[0][0] = aCos;
    aRotate.m[0][1] = aSin;
    aRotate.m[1][0] = -aSin;
    aRotate.m[1][1] = aCos;
    Multiply(*this, aRotate, *this);
}

void Matrix3x3::Scale(float theX, float theY)
{
    Matrix3x3 aScale;
    aScale.LoadIdentity();
    aScale.m[0][0] = theX;
    aScale.m[1][1] = theY;
    Multiply(*this, aScale, *this);
}

void Matrix3x3::TransformPoint(Vector2& theOut, const Vector2& theIn) const
{
    // Only the top two rows are read, so the bottom row counts as (0, 0, 1); copying x and y first
    // keeps the result right when theOut is theIn.
    float x = theIn.x;
    float y = theIn.y;
    float aSumX = m[0][1] * y;
    aSumX = aSumX + m[0][0] * x;
    aSumX = aSumX + m[0][2];
    float aSumY = m[1][0] * x;
    aSumY = aSumY + m[1][1] * y;
    aSumY = aSumY + m[1][2];
    theOut.x = aSumX;
    theOut.y = aSumY;
}

void Matrix3x3::TransformVector3(Vector3& theOut, const Vector3& theIn) const
{
    float v[3] = {theIn.x, theIn.y, theIn.z};
    float r[3];
    for (int i = 0; i < 3; ++i)
    {
        float aSum = m[i][0] * v[0];
        aSum = aSum + m[i][1] * v[1];
        aSum = aSum + m[i][2] * v[2];
        // Results go to r first so that theOut may alias theIn.
        r[i] = aSum;
    }
    theOut.x = r[0];
    theOut.y = r[1];
    theOut.z = r[2];
}

void AffineTransform::Translate(float theX, float theY)
{
    if (mComplex)
    {
        mMatrix.Translate(theX, theY);
        return;
    }
    mDirty = true;
    // Before the first rotation or scale an offset joins the before-translation, after it the
    // after-translation; e.g. Scale(2, 2) then Translate(1, 0) maps x to 2x + 1.
    if (mHasRotation || mHasScale)
    {
        mTranslateAfterX += theX;
        mTranslateAfterY += theY;
    }
    else
    {
        mTranslateBeforeX += theX;
        mTranslateBeforeY += theY;
    }
}

void AffineTransform::RotateRad(float theAngle)
{
    if (mComplex)
    {
        mMatrix.Rotate(theAngle);
        return;
    }
    // A rotation on top of a recorded scale cannot be kept as parameters: MakeComplex first builds
    // mMatrix from them, then the rotation is applied to it.
    if (mHasScale)
    {
        MakeComplex();
        mMatrix.Rotate(theAngle);
        return;
    }
    mRotation += theAngle;
    mHasRotation = true;
    mDirty = true;
}

void AffineTransform::RotateDeg(float theDegrees)
{
    // Degrees times pi over 180, computed in double.
    RotateRad(float(double(theDegrees) * 3.1415927410125732 / 180.0));
}

void AffineTransform::Scale(float theX, float theY)
{
    // A mirror (a horizontal scale that makes exactly -1) stays a parameter
    // so the drawing code can use a mirrored blit.
    bool aKeepAsParameters = !mComplex && !mHasRotation && mTranslateBeforeX == 0 && mTranslateBeforeY == 0 &&
                             theY >= 0 && (theX >= 0 || theX * mScaleX == -1.0f);
    // E.g. Scale(2, 2) then Scale(-0.5, 1) gives mScaleX = -1 and stays parameters, while
    // Scale(-2, 1) on a fresh transform switches to full-matrix form.
    if (aKeepAsParameters)
    {
        mScaleX *= theX;
        mScaleY *= theY;
        mHasScale = true;
        mDirty = true;
        return;
    }
    MakeComplex();
    mMatrix.Scale(theX, theY);
}

void AffineTransform::MakeComplex()
{
    // Full-matrix form is never left again.
    if (mComplex)
        return;
    mComplex = true;
    UpdateMatrix();
}

void AffineTransform::UpdateMatrix()
{
    // In full-matrix form mDirty stays false, because MakeComplex cleared it and the operations in
    // that form never set it, so mMatrix is not rebuilt over their changes.
    if (!mDirty)
        return;
    mDirty = false;
    mMatrix.LoadIdentity();
    mMatrix.m[0][2] = mTranslateBeforeX;
    mMatrix.m[1][2] = mTranslateBeforeY;
    mMatrix.m[2][2] = 1;
    // With a scale recorded the before-translation is zero, since Scale keeps parameters only then
    // and later offsets go to the after-translation, so the scale on the diagonal beside it equals
    // S times T(before).
    if (mHasScale)
    {
        mMatrix.m[0][0] = mScaleX;
        mMatrix.m[1][1] = mScaleY;
    }
    else if (mHasRotation)
    {
        // Multiplied on the left of T(before), so the point is shifted first and then rotated.
        mMatrix.Rotate(mRotation);
    }
    if (mTranslateAfterX != 0 || mTranslateAfterY != 0)
        mMatrix.Translate(mTranslateAfterX, mTranslateAfterY);
}

const Matrix3x3& AffineTransform::GetMatrix()
{
    UpdateMatrix();
    return mMatrix;
}

} // namespace Vorn
