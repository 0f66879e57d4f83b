#include "win/user_rect.h"

#include <algorithm>

namespace {

int16_t Narrow(int value)
{
    return static_cast<int16_t>(value);
}

} // namespace

void SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (rect == nullptr)
        return;
    rect->left = Narrow(left);
    rect->top = Narrow(top);
    rect->right = Narrow(right);
    rect->bottom = Narrow(bottom);
}

void SetRectEmpty(LPRECT rect)
{
    SetRect(rect, 0, 0, 0, 0);
}

int CopyRect(LPRECT destination, LPCRECT source)
{
    if (destination == nullptr || source == nullptr)
        return 0;
    *destination = *source;
    return 1;
}

BOOL IsRectEmpty(LPCRECT rect)
{
    return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL PtInRect(LPCRECT rect, POINT point)
{
    return rect != nullptr && point.x >= rect->left && point.x < rect->right && point.y >= rect->top
           && point.y < rect->bottom;
}

BOOL EqualRect(LPCRECT a, LPCRECT b)
{
    return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top && a->right == b->right
           && a->bottom == b->bottom;
}

void OffsetRect(LPRECT rect, int dx, int dy)
{
    if (rect == nullptr)
        return;
    SetRect(rect, rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy);
}

void InflateRect(LPRECT rect, int dx, int dy)
{
    if (rect == nullptr)
        return;
    SetRect(rect, rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy);
}

BOOL IntersectRect(LPRECT destination, LPCRECT a, LPCRECT b)
{
    if (destination == nullptr)
        return FALSE;
    if (IsRectEmpty(a) || IsRectEmpty(b)) {
        SetRectEmpty(destination);
        return FALSE;
    }
    RECT common{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&common)) {
        SetRectEmpty(destination);
        return FALSE;
    }
    *destination = common;
    return TRUE;
}

BOOL UnionRect(LPRECT destination, LPCRECT a, LPCRECT b)
{
    if (destination == nullptr)
        return FALSE;
    bool aEmpty = IsRectEmpty(a);
    bool bEmpty = IsRectEmpty(b);
    if (aEmpty && bEmpty) {
        SetRectEmpty(destination);
        return FALSE;
    }
    if (aEmpty) {
        *destination = *b;
        return TRUE;
    }
    if (bEmpty) {
        *destination = *a;
        return TRUE;
    }
    *destination = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                        std::max(a->bottom, b->bottom)};
    return TRUE;
}
