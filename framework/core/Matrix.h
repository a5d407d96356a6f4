#pragma once
// 3 x 3 float matrices on (x, y, 1) and the 2-D affine transform that keeps
// simple sequences (translate, rotate or scale, translate) as parameters.

namespace Vorn
{

struct Vector2
{
    float x = 0;
    float y = 0;

    Vector2() = default;
    Vector2(float theX, float theY) : x(theX), y(theY) {}

    // The vector divided by its length; a zero vector stays as it is.
    Vector2 Normalized() const;
};

struct Vector3
{
    float x = 0;
    float y = 0;
    float z = 0;

    Vector3() = default;
    Vector3(float theX, float theY, float theZ) : x(theX), y(theY), z(theZ) {}
};

// m[row][column]; points are column vectors (x, y, 1), so a matrix maps
// (x, y) to (m00 x + m01 y + m02, m10 x + m11 y + m12). The default
// constructor leaves the values unset.
class Matrix3x3
{
public:
    float m[3][3];

    Matrix3x3() = default;

    Matrix3x3& LoadIdentity();
    Matrix3x3& MakeIdentity() { return LoadIdentity(); }
    Matrix3x3& Assign(const Matrix3x3& theOther);

    // out = b * a (a applied first). out may be a or b.
    static Matrix3x3& Multiply(const Matrix3x3& a, const Matrix3x3& b, Matrix3x3& out);

    // Each multiplies on the left: the operation applies after everything
    // already in the matrix.
    void Translate(float theX, float theY);
    // A positive angle turns counter-clockwise on a y-down screen.
    void Rotate(float theAngle);
    void Scale(float theX, float theY);

    // Uses the top two rows only. theOut may be theIn.
    void TransformPoint(Vector2& theOut, const Vector2& theIn) const;
    // The full product M * v. theOut may be theIn.
    void TransformVector3(Vector3& theOut, const Vector3& theIn) const;
};

// T(after) * X * T(before), with X the recorded scale, else the recorded
// rotation, else the identity. A rotation and a scale are never both
// recorded: the second of them switches to full-matrix form, where the
// operations change mMatrix directly and the parameters are no longer read.
// The drawing code reads the fields directly to pick cheaper blits.
class AffineTransform
{
public:
    Matrix3x3 mMatrix;
    bool mDirty = true;
    bool mComplex = false;
    bool mHasRotation = false;
    bool mHasScale = false;
    float mTranslateBeforeX = 0;
    float mTranslateBeforeY = 0;
    float mTranslateAfterX = 0;
    float mTranslateAfterY = 0;
    float mScaleX = 1;
    float mScaleY = 1;
    float mRotation = 0;

    AffineTransform() = default;

    void Translate(float theX, float theY);
    void RotateRad(float theAngle);
    void RotateDeg(float theDegrees);
    void Scale(float theX, float theY);
    void MakeComplex();
    void UpdateMatrix();
    const Matrix3x3& GetMatrix();
};

} // namespace Vorn
