#include "platform/user/box_set.h"

// Appends to `out` the parts of `box` outside `hole` (at most four pieces).
static void AppendDifference(const Box& box, const Box& hole, std::vector<Box>& out)
{
    Box cut = box.Intersect(hole);
    if (cut.IsEmpty()) {
        out.push_back(box);
        return;
    }
    if (box.top < cut.top)
        out.push_back({box.left, box.top, box.right, cut.top});
    if (cut.bottom < box.bottom)
        out.push_back({box.left, cut.bottom, box.right, box.bottom});
    if (box.left < cut.left)
        out.push_back({box.left, cut.top, cut.left, cut.bottom});
    if (cut.right < box.right)
        out.push_back({cut.right, cut.top, box.right, cut.bottom});
}

Box BoxSet::Bounds() const
{
    if (boxes_.empty())
        return {};
    Box bounds = boxes_.front();
    for (const Box& box : boxes_) {
        bounds.left = std::min(bounds.left, box.left);
        bounds.top = std::min(bounds.top, box.top);
        bounds.right = std::max(bounds.right, box.right);
        bounds.bottom = std::max(bounds.bottom, box.bottom);
    }
    return bounds;
}

bool BoxSet::Intersects(const Box& box) const
{
    for (const Box& piece : boxes_) {
        if (!piece.Intersect(box).IsEmpty())
            return true;
    }
    return false;
}

void BoxSet::Add(const Box& box)
{
    if (box.IsEmpty())
        return;
    // Keep the pieces disjoint: add only what no piece covers yet.
    std::vector<Box> pending{box};
    for (const Box& piece : boxes_) {
        std::vector<Box> next;
        for (const Box& part : pending)
            AppendDifference(part, piece, next);
        pending.swap(next);
        if (pending.empty())
            return;
    }
    boxes_.insert(boxes_.end(), pending.begin(), pending.end());
}

void BoxSet::Add(const BoxSet& other)
{
    for (const Box& box : other.boxes_)
        Add(box);
}

void BoxSet::Subtract(const Box& box)
{
    if (box.IsEmpty())
        return;
    std::vector<Box> next;
    for (const Box& piece : boxes_)
        AppendDifference(piece, box, next);
    boxes_.swap(next);
}

void BoxSet::Subtract(const BoxSet& other)
{
    for (const Box& box : other.boxes_)
        Subtract(box);
}

void BoxSet::IntersectWith(const Box& box)
{
    std::vector<Box> next;
    for (const Box& piece : boxes_) {
        Box cut = piece.Intersect(box);
        if (!cut.IsEmpty())
            next.push_back(cut);
    }
    boxes_.swap(next);
}

void BoxSet::IntersectWith(const BoxSet& other)
{
    std::vector<Box> next;
    for (const Box& piece : boxes_) {
        for (const Box& box : other.boxes_) {
            Box cut = piece.Intersect(box);
            if (!cut.IsEmpty())
                next.push_back(cut);
        }
    }
    boxes_.swap(next);
}

void BoxSet::Offset(int32_t dx, int32_t dy)
{
    for (Box& piece : boxes_)
        piece = piece.Offset(dx, dy);
}
