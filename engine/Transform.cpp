/*
 * Derives world placement from local fields and the chain of parents. Placement setters write
 * local fields only and notify no children. World reads go through Placed(), which climbs to the
 * root and, on the way back, reuses or rebuilds each level's cache; world setters read the
 * parent's placement that way and convert into local values. RectTransform takes part by
 * overriding ReadInputs, SameInputs and Lay, so that its local position comes from anchors instead
 * of being stored. Moves in the hierarchy go through World.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>

#include "engine/World.h"

namespace engine {

namespace {

// The first number is 1, which leaves 0 free to mean never worked out or, as a parentVersion, no
// parent.
uint64_t NextPlacementVersion() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

}  // namespace

Transform* Transform::parent() const {
    GameObject* p = gameObject()->parent();
    return p ? p->transform() : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    // World placement cannot change here, but the object still goes last, as it would after a real
    // move.
    if (newParent == parent()) {
        SetAsLastSibling();
        return;
    }
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    // These must be read before Reparent, while the old parents still define them.
    Vector3 pos = position();
    Quaternion rot = rotation();
    Vector3 scale = lossyScale();
    World::Reparent(gameObject(), newParent ? newParent->gameObject() : nullptr);
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vector3 ps = parent() ? parent()->lossyScale() : Vector3::One();
        // A parent scale of 0 cannot be divided out, so the wanted scale is used as it is.
        // Otherwise a world scale of 2 under a parent of 4 gives a local 0.5.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        SetLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
    }
}

int Transform::childCount() const {
    return static_cast<int>(gameObject()->children().size());
}

Transform* Transform::GetChild(int index) const {
    auto& ch = gameObject()->children();
    if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
    return ch[static_cast<size_t>(index)]->transform();
}

// Descends one level for each name in the path. Empty parts are skipped, so "A//B" means "A/B",
// and a path with no names gives nullptr rather than this transform. Among children of the same
// name the first is taken, and the search does not come back to try the others.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (auto& ch : cur->gameObject()->children())
            if (ch->name() == part) {
                next = ch->transform();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
    GameObject* go = gameObject();
    auto& list = World::SiblingsOf(go);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == go) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject* go = gameObject();
    auto& list = World::SiblingsOf(go);
    int from = GetSiblingIndex();
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == index) return;
    World::TreeChanged();  // the frame's order follows the hierarchy's
    // The erase comes before the insert, so index is the final position: moving A from 0 to 2 in A
    // B C D gives B C A D.
    auto item = std::move(list[static_cast<size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + index, std::move(item));
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(World::SiblingsOf(gameObject()).size()) - 1);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == other) return true;
    return false;
}

// The angles are kept as given, so 450 degrees reads back as 450; SetLocalRotation has to derive
// them from the quaternion instead.
void Transform::SetLocalEulerAngles(Vector3 degrees) {
    localEuler_ = degrees;
    localRotation_ = Quaternion::Euler(degrees);
}

void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q;
    localEuler_ = q.EulerAngles();
}

const Transform::Placement& Transform::Placed() const {
    // Inputs are compared as bytes: every member must be a float, with no padding between them.
    static_assert(std::is_trivially_copyable_v<Inputs> && sizeof(Inputs) == 20 * sizeof(float));
    const Transform* p = parent();
    const Placement* above = p ? &p->Placed() : nullptr;
    uint64_t parentVersion = above ? above->version : 0;
    Placement& c = placed_;
    // The parent was brought up to date just above, so its version covers changes at any level
    // higher up. A match on all counts leaves the version alone, and the children's caches stay
    // good too.
    if (c.version != 0 && c.parent == p && c.parentVersion == parentVersion && SameInputs(c.inputs)) return c;
    Inputs in;
    ReadInputs(in);
    c.parent = p;
    c.parentVersion = parentVersion;
    // Lay reads its inputs from the placement, so they have to be stored before the call.
    c.inputs = in;
    Lay(c, above ? above->rect : Rect{});
    Matrix4x4 local = Matrix4x4::TRS(c.localPosition, in.rotation, in.scale);
    c.localToWorld = above ? above->localToWorld * local : local;
    c.rotation = above ? above->rotation * in.rotation : in.rotation;
    c.lossyScale = above ? Vector3::Scale(above->lossyScale, in.scale) : in.scale;
    // A fresh number makes each child find a different parentVersion at its next read and rebuild
    // in turn.
    c.version = NextPlacementVersion();
    return c;
}

void Transform::ReadInputs(Inputs& in) const {
    in.localPosition = localPosition_;
    in.rotation = localRotation_;
    in.scale = localScale_;
}

bool Transform::SameInputs(const Inputs& in) const {
    // With a comparison by value, a NaN would never equal itself and would force a rebuild on
    // every read.
    return std::memcmp(&in.localPosition, &localPosition_, sizeof localPosition_) == 0 &&
           std::memcmp(&in.rotation, &localRotation_, sizeof localRotation_) == 0 &&
           std::memcmp(&in.scale, &localScale_, sizeof localScale_) == 0;
}

void Transform::Lay(Placement& out, const Rect&) const {
    out.rect = {};
    out.localPosition = out.inputs.localPosition;
}

Rect Transform::ParentRect() const {
    Transform* p = parent();
    return p ? p->Placed().rect : Rect{};
}

Matrix4x4 Transform::localToWorldMatrix() const {
    return Placed().localToWorld;
}

Vector3 Transform::position() const {
    // This call also refreshes the parent's cache, which is why placed_ can be read directly
    // below.
    const Placement& c = Placed();
    // Through the parent's matrix rather than out of this one's, to give the very same floats as
    // TransformPoint on the parent.
    return c.parent ? c.parent->placed_.localToWorld.MultiplyPoint(c.localPosition) : c.localPosition;
}

void Transform::SetPosition(Vector3 world) {
    Transform* p = parent();
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

Quaternion Transform::rotation() const {
    return Placed().rotation;
}

void Transform::SetRotation(Quaternion world) {
    Transform* p = parent();
    // World rotation is parent times local, so the parent's inverse goes on the left.
    SetLocalRotation(p ? p->rotation().Inverse() * world : world);
}

Vector3 Transform::lossyScale() const {
    return Placed().lossyScale;
}

// ---- RectTransform

bool RectTransform::SameInputs(const Inputs& in) const {
    auto same = [](const Vector2& a, const Vector2& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    return Transform::SameInputs(in) && same(in.anchorMin, anchorMin) && same(in.anchorMax, anchorMax) &&
           same(in.pivot, pivot) && same(in.anchoredPosition, anchoredPosition) &&
           same(in.sizeDelta, sizeDelta);
}

void RectTransform::ReadInputs(Inputs& in) const {
    Transform::ReadInputs(in);
    in.anchorMin = anchorMin;
    in.anchorMax = anchorMax;
    in.pivot = pivot;
    in.anchoredPosition = anchoredPosition;
    in.sizeDelta = sizeDelta;
}

namespace {

// The point of the parent's rectangle that the anchored position is measured from.
Vector2 AnchorReferenceIn(const Rect& parentRect, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot) {
    Vector2 anchor{anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x,
                   anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y};
    return parentRect.min() + Vector2::Scale(parentRect.size(), anchor);
}

}  // namespace

void RectTransform::Lay(Placement& out, const Rect& parentRect) const {
    const Inputs& in = out.inputs;
    // Under a 200 by 100 parent with its pivot in the middle, anchors (0, 0) to (1, 1) and
    // sizeDelta (-20, -10) give a size of 180 by 90. With a pivot of 0.5 the rectangle starts at
    // (-90, -45), and the reference point is the parent's centre, (0, 0). An empty parent
    // rectangle leaves sizeDelta as the whole size.
    Vector2 size = Vector2::Scale(parentRect.size(), in.anchorMax - in.anchorMin) + in.sizeDelta;
    out.rect = {-in.pivot.x * size.x, -in.pivot.y * size.y, size.x, size.y};
    Vector2 p = AnchorReferenceIn(parentRect, in.anchorMin, in.anchorMax, in.pivot) + in.anchoredPosition;
    out.localPosition = {p.x, p.y, in.localPosition.z};
}

Vector2 RectTransform::ParentSize() const {
    return ParentRect().size();
}

Rect RectTransform::rect() const {
    return Placed().rect;
}

Vector2 RectTransform::AnchorReference() const {
    return AnchorReferenceIn(ParentRect(), anchorMin, anchorMax, pivot);
}

Vector3 RectTransform::localPosition() const {
    return Placed().localPosition;
}

void RectTransform::SetLocalPosition(Vector3 p) {
    // Inverse of Lay: x and y live on only as an offset from the anchors, while z is stored
    // directly.
    anchoredPosition = Vector2(p.x, p.y) - AnchorReference();
    localPosition_.z = p.z;
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition - Vector2::Scale(sizeDelta, pivot);
}
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition + Vector2::Scale(sizeDelta, Vector2(1, 1) - pivot);
}

void RectTransform::SetOffsetMin(Vector2 v) {
    // The opposite corner must not move. With size 100, pivot 0.5 and position 0, the offsets are
    // -50 and 50; setting the minimum to -30 gives size 80 and position 10, so the maximum is
    // still 50.
    Vector2 offset = v - offsetMin();
    sizeDelta = sizeDelta - offset;
    anchoredPosition += Vector2::Scale(offset, Vector2(1, 1) - pivot);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    sizeDelta = sizeDelta + offset;
    anchoredPosition += Vector2::Scale(offset, pivot);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    // The anchors' share of the parent is taken off: 150 wide in a parent of 400 with anchors 0.25
    // to 0.75 stores 150 - 200 = -50. If the parent is resized later, the width follows it.
    Vector2 ps = ParentSize();
    if (axis == Axis::Horizontal)
        sizeDelta.x = size - ps.x * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = size - ps.y * (anchorMax.y - anchorMin.y);
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    const Placement& placed = Placed();
    const Rect& r = placed.rect;
    const Matrix4x4& m = placed.localToWorld;
    out[0] = m.MultiplyPoint({r.x, r.y, 0});
    out[1] = m.MultiplyPoint({r.x, r.y + r.height, 0});
    out[2] = m.MultiplyPoint({r.x + r.width, r.y + r.height, 0});
    out[3] = m.MultiplyPoint({r.x + r.width, r.y, 0});
}

}  // namespace engine
