#pragma once

class CGuiRect;

// An integer point of the window tree, in the coordinates of whoever holds it.
class CGuiPoint
{
public:
    CGuiPoint() : x(0), y(0) {}
    CGuiPoint(int pointX, int pointY) : x(pointX), y(pointY) {}
    CGuiPoint(const CGuiPoint& other) = default;
    CGuiPoint& operator=(const CGuiPoint& other) = default;
    virtual ~CGuiPoint() {}

    CGuiPoint operator+(const CGuiPoint& other) const { return CGuiPoint(x + other.x, y + other.y); }
    CGuiPoint operator-(const CGuiPoint& other) const { return CGuiPoint(x - other.x, y - other.y); }
    CGuiRect operator+(const CGuiRect& rect) const;
    bool operator!=(const CGuiPoint& other) const { return x != other.x || y != other.y; }

    int x;
    int y;
};

// An integer rectangle; right and bottom are one past the last column and row when used as a
// size, but hit tests of the window tree include them.
class CGuiRect
{
public:
    CGuiRect() : left(0), top(0), right(0), bottom(0) {}
    CGuiRect(int rectLeft, int rectTop, int rectRight, int rectBottom)
        : left(rectLeft), top(rectTop), right(rectRight), bottom(rectBottom)
    {
    }
    CGuiRect(const CGuiRect& other) = default;
    CGuiRect& operator=(const CGuiRect& other) = default;
    virtual ~CGuiRect() {}

    CGuiRect operator+(const CGuiPoint& offset) const
    {
        return CGuiRect(left + offset.x, top + offset.y, right + offset.x, bottom + offset.y);
    }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool operator==(const CGuiRect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }

    int left;
    int top;
    int right;
    int bottom;
};

inline CGuiRect CGuiPoint::operator+(const CGuiRect& rect) const
{
    return rect + *this;
}
